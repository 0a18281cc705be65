#include "media/probe_text.h"

#include <cstdio>

namespace media {

namespace {

constexpr const char* kNotInVob = "нет в VOB";

std::string foundFormat(const ProbedAudio& audio) {
    if (audio.format) return formatText(*audio.format);
    static constexpr const char* kFamilies[] = {"AC-3", "DTS", "LPCM", "MPEG"};
    return kFamilies[static_cast<int>(audio.family)];
}

std::string hex(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// The stream id (or substream id) by which the VOBs carry the stream.
int streamId(const ProbedAudio& audio) {
    static constexpr int kFirst[] = {0x80, 0x88, 0xA0, 0xC0};
    return kFirst[static_cast<int>(audio.family)] + audio.vobStream;
}

}  // namespace

std::string audioFindingText(const ProbedAudio& audio) {
    if (audio.packets == 0) return kNotInVob;
    if (audio.matchesAttributes == false) return "в VOB другое: " + foundFormat(audio);
    return "есть в VOB: " + std::to_string(audio.packets) + " пакетов, " + foundFormat(audio);
}

std::string subtitleFindingText(const ProbedSubtitle& subtitle) {
    if (subtitle.packets == 0) return kNotInVob;
    return std::to_string(subtitle.pictures) + " картинок, из них принудительных " +
           std::to_string(subtitle.forcedPictures);
}

std::string audioListText(const ProbeResult& result, int k) {
    const ProbedList& list = result.audioLists.at(static_cast<std::size_t>(k - 1));
    if (!list.inVob) return kNotInVob;
    return audioFindingText(result.audio.at(static_cast<std::size_t>(list.entry)));
}

std::string subtitleListText(const ProbeResult& result, int k) {
    const ProbedList& list = result.subtitleLists.at(static_cast<std::size_t>(k - 1));
    if (!list.inVob) return kNotInVob;
    return subtitleFindingText(result.subtitles.at(static_cast<std::size_t>(list.entry)));
}

std::string undeclaredAudioText(const ProbedAudio& audio) {
    return "Поток VOB " + hex(streamId(audio)) + ", не объявлен: " + audioFindingText(audio);
}

std::string undeclaredSubtitleText(const ProbedSubtitle& subtitle) {
    return "Поток VOB " + hex(0x20 + subtitle.vobStream) +
           ", не объявлен: " + subtitleFindingText(subtitle);
}

}  // namespace media
