#include "media/probe.h"

#include <algorithm>
#include <memory>

#include "ifo/layout.h"
#include "ifo/subpicture_fields.h"
#include "ifo/tables.h"
#include "media/pes_pack.h"
#include "media/read_buffer.h"
#include "media/stream_coding.h"
#include "media/vob_blocks.h"

namespace media {

namespace {

// 128 KiB a read, as cat reads: large sequential reads into one buffer that stays in the
// processor's cache while its packs are parsed. (Larger runs, or a reading thread ahead of
// the parsing, measured slower on two shared cores.)
constexpr std::size_t kBlocksPerRead = 64;

// The VOB stream each audio stream number plays; without a chain entry, stream k is taken to
// be VOB stream k - 1, as authored discs number them.
std::vector<int> audioVobStreams(const ifo::CheckedBytes& vts) {
    std::vector<int> mapped;
    int k = 1;
    for (const std::optional<std::uint32_t>& entry :
         ifo::availableControls(vts, ifo::StreamControl::kAudio, kVobAudioStreams)) {
        mapped.push_back(entry ? ifo::audioVobStream(*entry) : k - 1);
        ++k;
    }
    return mapped;
}

// The VOB streams each subtitle stream number shows, the shown one first; without a chain
// entry, VOB stream k - 1 in every field.
std::vector<std::vector<ifo::FieldStream>> subtitleVobStreams(const ifo::CheckedBytes& vts) {
    const bool wide = ifo::wideVideo(vts);
    std::vector<std::vector<ifo::FieldStream>> mapped;
    int k = 1;
    for (const std::optional<std::uint32_t>& entry :
         ifo::availableControls(vts, ifo::StreamControl::kSubpicture, kVobSubpictureStreams)) {
        const std::uint32_t same = static_cast<std::uint32_t>(k - 1) * 0x01010101u;
        mapped.push_back(ifo::subpictureFields(entry.value_or(same), wide));
        ++k;
    }
    return mapped;
}

std::optional<AudioCoding> codingOf(StreamCoding family) {
    switch (family) {
        case StreamCoding::kAc3:
            return AudioCoding::kAc3;
        case StreamCoding::kDts:
            return AudioCoding::kDts;
        case StreamCoding::kLpcm:
            return AudioCoding::kLpcm;
        case StreamCoding::kMpeg:
            return std::nullopt;  // MPEG-1 or MPEG-2: only a header tells
    }
    return std::nullopt;
}

// Whether the stream's own headers agree with attribute entry `entry`: coding, channels and
// sample rate. MPEG-2 audio with extension carries an MPEG-1 stream for older players.
std::optional<bool> matches(const ifo::CheckedBytes& vts, std::uint64_t entry,
                            const ProbedAudio& found) {
    const int mode = vts.u8(entry + ifo::kAudioCodingByte) >> ifo::kAudioCodingShift;
    if (codingOfMode(mode) != found.family) return false;
    if (!found.format) return std::nullopt;
    const AudioFormat& format = *found.format;
    if (format.coding == AudioCoding::kMpeg2 && mode != ifo::kAudioModeMpeg2) return false;
    const std::uint8_t sound = vts.u8(entry + ifo::kAudioSoundByte);
    const int channels = (sound & ifo::kAudioChannelsMask) + 1;
    const int rateCode = (sound >> ifo::kAudioSampleRateShift) & ifo::kAudioSampleRateMask;
    const int rate = rateCode == 0 ? 48000 : rateCode == 1 ? 96000 : 0;
    return channels == format.channels && rate == format.sampleRate;
}

void matchAudio(const VobTally& tally, const ifo::CheckedBytes& vts, ProbeResult& result) {
    for (int n = 0; n < kVobAudioStreams; ++n) {
        for (int f = 0; f < kStreamCodings; ++f) {
            const auto family = static_cast<StreamCoding>(f);
            const AudioTally& found = tally.audio(family, n);
            if (found.packets == 0) continue;
            ProbedAudio entry;
            entry.vobStream = n;
            entry.family = family;
            entry.packets = found.packets;
            entry.bytes = found.bytes;
            entry.format = found.format;
            entry.coding = found.format ? std::optional(found.format->coding) : codingOf(family);
            result.audio.push_back(entry);
        }
    }
    const int declared = std::min<int>(vts.u16(ifo::kVtsAudioCount), kVobAudioStreams);
    vts.checkInside(ifo::vtsAudioEntry(1), ifo::kVtsAudioTableEnd - ifo::vtsAudioEntry(1));
    const std::vector<int> streams = audioVobStreams(vts);
    for (int k = 1; k <= kVobAudioStreams; ++k) {
        const int n = streams[static_cast<std::size_t>(k - 1)];
        const std::uint64_t attributes = ifo::vtsAudioEntry(k);
        const int mode = vts.u8(attributes + ifo::kAudioCodingByte) >> ifo::kAudioCodingShift;
        const std::optional<StreamCoding> family = codingOfMode(mode);
        // The stream of the coding the entry states; else another coding's of that number.
        int chosen = -1;
        for (std::size_t i = 0; i < result.audio.size(); ++i) {
            if (result.audio[i].vobStream != n) continue;
            if (chosen < 0 || result.audio[i].family == family) chosen = static_cast<int>(i);
        }
        if (k <= declared) {
            if (chosen < 0) {
                // A phantom: declared, with no packets.
                // Its coding stays unknown: the VOBs have nothing to tell it by.
                ProbedAudio phantom;
                phantom.vobStream = n;
                phantom.family = family.value_or(StreamCoding::kAc3);
                result.audio.push_back(phantom);
                chosen = static_cast<int>(result.audio.size() - 1);
            }
            ProbedAudio& entry = result.audio[static_cast<std::size_t>(chosen)];
            if (!entry.declaredAs) {
                entry.declaredAs = k;
                if (entry.packets > 0) entry.matchesAttributes = matches(vts, attributes, entry);
            }
        }
        ProbedList& list = result.audioLists[static_cast<std::size_t>(k - 1)];
        list.entry = chosen;
        list.inVob = chosen >= 0 && result.audio[static_cast<std::size_t>(chosen)].packets > 0;
        // An undeclared stream is listed, never counted: the count declares streams.
        if (list.inVob && k <= declared) result.suggestedCount = k;
    }
    // Phantoms were added at the end; the entries go by VOB stream. Lists keep pointing at
    // their entries through the sort.
    std::vector<std::size_t> order(result.audio.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return result.audio[a].vobStream < result.audio[b].vobStream;
    });
    std::vector<ProbedAudio> sorted;
    std::vector<int> where(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(result.audio[order[i]]);
        where[order[i]] = static_cast<int>(i);
    }
    result.audio = std::move(sorted);
    for (ProbedList& list : result.audioLists) {
        if (list.entry >= 0) list.entry = where[static_cast<std::size_t>(list.entry)];
    }
}

void matchSubtitles(const VobTally& tally, const ifo::CheckedBytes& vts, ProbeResult& result) {
    const int declared = std::min<int>(vts.u16(ifo::kVtsSubpictureCount), kVobSubpictureStreams);
    const std::vector<std::vector<ifo::FieldStream>> streams = subtitleVobStreams(vts);
    // Every stream with packets, and every declared one, by VOB stream. A VOB stream that
    // several stream numbers show belongs to the one whose wide field names it, else letterbox,
    // else pan-scan, the first of them: authoring tools write 0 into a field they leave unused,
    // so stream 0 is often another subtitle's pan-scan stream too.
    std::array<std::optional<int>, kVobSubpictureStreams> declaredAs{};
    for (std::size_t field = 0; field < streams.front().size(); ++field) {
        for (int k = 1; k <= declared; ++k) {
            const auto n =
                static_cast<std::size_t>(streams[static_cast<std::size_t>(k - 1)][field].vobStream);
            if (!declaredAs[n]) declaredAs[n] = k;
        }
    }
    std::array<std::vector<ifo::SubpictureField>, kVobSubpictureStreams> fields{};
    for (int k = 1; k <= declared; ++k) {
        for (const ifo::FieldStream& shown : streams[static_cast<std::size_t>(k - 1)]) {
            const auto n = static_cast<std::size_t>(shown.vobStream);
            if (declaredAs[n] == k) fields[n].push_back(shown.field);
        }
    }
    std::array<int, kVobSubpictureStreams> entryOf{};
    entryOf.fill(-1);
    for (int n = 0; n < kVobSubpictureStreams; ++n) {
        const auto at = static_cast<std::size_t>(n);
        const SubpictureTally& found = tally.subpicture(n);
        if (found.packets == 0 && !declaredAs[at]) continue;
        const SubpictureCounts counts = found.units.finish();
        entryOf[at] = static_cast<int>(result.subtitles.size());
        result.subtitles.push_back(
            {n, declaredAs[at], fields[at], found.packets, counts.pictures, counts.forced});
    }
    for (int k = 1; k <= kVobSubpictureStreams; ++k) {
        ProbedList& list = result.subtitleLists[static_cast<std::size_t>(k - 1)];
        for (const ifo::FieldStream& shown : streams[static_cast<std::size_t>(k - 1)]) {
            const int entry = entryOf[static_cast<std::size_t>(shown.vobStream)];
            if (entry < 0 ||
                std::find(list.entries.begin(), list.entries.end(), entry) != list.entries.end()) {
                continue;
            }
            list.entries.push_back(entry);
            if (tally.subpicture(shown.vobStream).packets > 0) list.inVob = true;
        }
        list.entry = list.entries.empty() ? -1 : list.entries.front();
        if (list.inVob && k <= declared) result.suggestedSubtitleCount = k;
    }
}

}  // namespace

ProbeResult matchStreams(const VobTally& tally, const ifo::CheckedBytes& vts) {
    ProbeResult result;
    matchAudio(tally, vts, result);
    matchSubtitles(tally, vts, result);
    result.damagedPacks = tally.damagedPacks();
    result.bytesRead = tally.packs() * kPackSize;
    return result;
}

std::optional<ProbeResult> probeTitleSet(const std::string& disc, int titleSet,
                                         const ifo::CheckedBytes& vts,
                                         const ProbeProgress& progress) {
    TitleVobs vobs(disc, titleSet);
    // On the heap: its 32 subpicture streams' state.
    auto tally = std::make_unique<VobTally>();
    const std::uint64_t total = vobs.blocks() * kPackSize;
    const ReadBuffer buffer(kBlocksPerRead * kPackSize);
    std::uint64_t read = 0;
    for (std::size_t count;
         (count = vobs.read(read / kPackSize, kBlocksPerRead, buffer.data())) != 0;) {
        for (std::size_t i = 0; i < count; ++i) tally->addPack(buffer.data() + i * kPackSize);
        read += count * kPackSize;
        if (progress && !progress(read, total)) return std::nullopt;
    }
    ProbeResult result = matchStreams(*tally, vts);
    // A pack cut short is a damaged pack too.
    result.damagedPacks += vobs.partialBlocks();
    return result;
}

}  // namespace media
