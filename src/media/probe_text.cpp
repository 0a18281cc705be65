/*
 * Turns probe results into the one-line Russian texts shown for streams and lists. Audio and
 * subtitle entries each get a finding text: no packets, a mismatch with the attributes, or counts
 * and format. List texts look up the entry that a stream number plays. Subtitles on 16:9 video are
 * led by the names of the fields that show them.
 */
#include "media/probe_text.h"

#include <cstdio>

#include "media/stream_coding.h"

namespace media {

namespace {

// Shared by every finding and list text for a stream with no packets in the VOBs.
constexpr const char* kNotInVob = "нет в VOB";

// The format read from the stream's headers, else only its coding family's name.
std::string foundFormat(const ProbedAudio& audio) {
    if (audio.format) return formatText(*audio.format);
    return codingText(audio.family);
}

// Two uppercase hex digits at least: 0x20 gives "0x20", 0x81 gives "0x81".
std::string hex(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// The stream id (or substream id) by which the VOBs carry the stream.
std::string idText(const ProbedAudio& audio) {
    // The family picks the id range. AC-3 VOB stream 1 gives 0x80 + 1, that is "0x81".
    return hex(idOfStream({audio.family, audio.vobStream}));
}
std::string idText(const ProbedSubtitle& subtitle) {
    // No audio coding selects the subpicture range, so VOB stream 0 gives "0x20".
    return hex(idOfStream({std::nullopt, subtitle.vobStream}));
}

// "1 картинка", "2 картинки", "5 картинок": the noun's form for the number.
std::string counted(std::uint64_t n, const char* one, const char* few, const char* many) {
    // Endings 11 to 14 take the many form, whatever the last digit is. Otherwise a last digit of 1
    // takes one form, 2 to 4 the few form, and the rest the many form. For example, 21 takes the
    // one form, 13 the many form and 22 the few form.
    const std::uint64_t tens = n % 100, units = n % 10;
    const char* word = tens >= 11 && tens <= 14   ? many
                       : units == 1               ? one
                       : units >= 2 && units <= 4 ? few
                                                  : many;
    return std::to_string(n) + " " + word;
}

const char* fieldName(ifo::SubpictureField field) {
    switch (field) {
        case ifo::SubpictureField::kNarrow:
            return "4:3";
        case ifo::SubpictureField::kWide:
            return "широкий";
        case ifo::SubpictureField::kLetterbox:
            return "леттербокс";
        case ifo::SubpictureField::kPanScan:
            return "пан-скан";
    }
    return "";
}

// "широкий и пан-скан, поток VOB 0x20: …" for one of a 16:9 subtitle's streams.
std::string fieldFindingText(const ProbedSubtitle& subtitle) {
    std::string names;
    for (std::size_t i = 0; i < subtitle.fields.size(); ++i) {
        // There is no separator before the first name and " и " before the last one. Three fields
        // read "a, b и c".
        names += i == 0 ? "" : i + 1 == subtitle.fields.size() ? " и " : ", ";
        names += fieldName(subtitle.fields[i]);
    }
    return names + ", поток VOB " + idText(subtitle) + ": " + subtitleFindingText(subtitle);
}

}  // namespace

std::string audioFindingText(const ProbedAudio& audio) {
    if (audio.packets == 0) return kNotInVob;
    // Only an explicit false counts here. None, for undeclared or uncomparable streams, falls
    // through to the normal text.
    if (audio.matchesAttributes == false) return "в VOB другое: " + foundFormat(audio);
    return "есть в VOB: " + counted(audio.packets, "пакет", "пакета", "пакетов") + ", " +
           foundFormat(audio);
}

std::string subtitleFindingText(const ProbedSubtitle& subtitle) {
    if (subtitle.packets == 0) return kNotInVob;
    // Packets were found, but no complete picture was counted in them.
    if (subtitle.pictures == 0) return "в VOB нет ни одной целой картинки";
    const std::string pictures = counted(subtitle.pictures, "картинка", "картинки", "картинок");
    if (subtitle.forcedPictures == 0) return pictures + ", принудительных нет";
    return pictures + ", из них " +
           counted(subtitle.forcedPictures, "принудительная", "принудительные", "принудительных");
}

std::string subtitleEntryText(const ProbedSubtitle& subtitle) {
    // On 4:3 video, or for an undeclared stream, there are no wide fields to name.
    if (subtitle.fields.empty() || subtitle.fields.front() == ifo::SubpictureField::kNarrow) {
        return subtitleFindingText(subtitle);
    }
    return fieldFindingText(subtitle);
}

std::string audioListText(const ProbeResult& result, int k) {
    const ProbedList& list = result.audioLists.at(static_cast<std::size_t>(k - 1));
    if (!list.inVob) return kNotInVob;
    // inVob is only set when an entry was chosen that has packets, so list.entry is a valid index
    // here.
    return audioFindingText(result.audio.at(static_cast<std::size_t>(list.entry)));
}

std::string subtitleListText(const ProbeResult& result, int k) {
    const ProbedList& list = result.subtitleLists.at(static_cast<std::size_t>(k - 1));
    if (!list.inVob) return kNotInVob;
    // One VOB stream serves every field, so no field names are needed.
    if (list.entries.size() == 1) {
        return subtitleFindingText(result.subtitles.at(static_cast<std::size_t>(list.entry)));
    }
    // A 16:9 stream shown from several VOB streams: each of them.
    std::string text;
    // Entries run with the shown stream first, each joined by "; ".
    for (const int entry : list.entries) {
        text += (text.empty() ? "" : "; ") +
                fieldFindingText(result.subtitles.at(static_cast<std::size_t>(entry)));
    }
    return text;
}

std::string undeclaredAudioText(const ProbedAudio& audio) {
    return "Поток VOB " + idText(audio) + ", не объявлен: " + audioFindingText(audio);
}

std::string undeclaredSubtitleText(const ProbedSubtitle& subtitle) {
    return "Поток VOB " + idText(subtitle) + ", не объявлен: " + subtitleFindingText(subtitle);
}

}  // namespace media
