#include "media/audio_stream.h"

#include <cmath>

#include "ifo/error.h"
#include "media/nav_pack.h"
#include "media/pes_pack.h"

namespace media {

namespace {

// An audio stream has packets in every VOBU; after this many packs (64 MiB, a minute or two
// of a film) without one, it has none from there on, and the rest of the title is not read.
constexpr int kPacksWithoutStream = 32768;

}  // namespace

void decodeAudio(const TitleCells& title, ListedStream stream, double startSeconds,
                 const PcmTake& take, const std::function<bool()>& stopped, const LogLine& log) {
    const std::string name = "Звуковая дорожка " + std::to_string(stream.shown);
    const std::optional<int> vobStream = title.audioVobStream(stream.onDisc);
    if (!vobStream) throw ifo::Error(name + ": в самом длинном фильме набора её нет");
    const std::optional<StreamCoding> known = title.audioCoding(stream.onDisc);
    if (!known) throw ifo::Error("Этот формат звука не декодируется");
    const StreamCoding coding = *known;
    AudioDecoder decoder(coding);
    const TitleCells::Start start = title.locate(startSeconds);
    bool taking = true;
    bool anyPacket = false;
    bool tookAny = false;
    int damagedPacks = 0;
    int packs = 0;
    // The sound decoded before the start, from the VOBU's start to it: known once the first
    // VOBU's video time and the stream's first time are.
    std::optional<std::uint64_t> vobuPts;
    std::optional<std::int64_t> early;
    const PcmOut out = [&](const std::int16_t* samples, std::size_t frames) {
        if (!taking) return;
        if (early.value_or(0) > 0) {
            const std::size_t skipped = std::min(frames, static_cast<std::size_t>(*early));
            *early -= static_cast<std::int64_t>(skipped);
            samples += skipped * kChannels;
            frames -= skipped;
        }
        if (frames == 0) return;
        tookAny = true;
        taking = take(samples, frames);
    };
    title.readPacks(
        start,
        [&](const std::uint8_t* pack) {
            const bool sound = forEachPacket(pack, kPackSize, [&](const PesPacket& packet) {
                if (!vobuPts) vobuPts = vobuStartPts(packet);
                if (packet.kind != PacketKind::kAudio || packet.coding != coding ||
                    packet.vobStream != *vobStream) {
                    return;
                }
                if (!early && vobuPts && packet.pts) {
                    const double first = start.seconds + (static_cast<double>(*packet.pts) -
                                                          static_cast<double>(*vobuPts)) /
                                                             90000.0;
                    early = std::llround((startSeconds - first) * kSampleRate);
                }
                anyPacket = true;
                if (coding == StreamCoding::kLpcm) {
                    // The decoder reads the format from the three bytes before the samples.
                    decoder.feed(packet.payload - 3, packet.size + 3, out);
                } else {
                    decoder.feed(packet.payload, packet.size, out);
                }
            });
            if (!sound) ++damagedPacks;
            if (!anyPacket && ++packs >= kPacksWithoutStream) return false;
            return taking && !(stopped && stopped());
        },
        log);
    if (taking) decoder.flush(out);
    if (!anyPacket || (!tookAny && !(stopped && stopped()))) {
        throw ifo::Error(name + ": пакетов этой дорожки с этого места нет");
    }
    if (damagedPacks > 0) {
        log(name + ": пропущено повреждённых пакетов: " + std::to_string(damagedPacks));
    }
    if (decoder.damaged() > 0) {
        log(name + ": пропущено повреждённых кадров: " + std::to_string(decoder.damaged()));
    }
}

}  // namespace media
