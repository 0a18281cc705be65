/*
 * Finds the first picture of one subtitle stream from a start time and, when asked, the video
 * frame shown under it. firstSubpicture opens libavcodec's DVD subtitle decoder with the chain's
 * palette, then walks the title's packs through TitleCells::readPacks. Subpicture packets are
 * joined into units by UnitJoiner and decoded until one gives a rectangle. Meanwhile the video
 * packets of the current VOBU are collected, so frameAt can decode the frame at the picture's PTS
 * once a later VOBU begins. sceneFrame then checks that the decoded picture overlaps the frame it
 * is placed on.
 */
#include "media/subpicture_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cstdio>
#include <string>

#include "ifo/error.h"
#include "ifo/layout.h"
#include "media/frame_decoder.h"
#include "media/libav_quiet.h"
#include "media/nav_pack.h"
#include "media/pes_pack.h"

namespace media {

namespace {

// The chain's colours as the decoder's "palette" option spells them.
std::string paletteOption(const std::array<std::uint32_t, 16>& palette) {
    std::string text;
    for (const std::uint32_t rgb : palette) {
        char entry[8];
        // Only the low 24 bits of each entry are printed, as six hex digits; e.g. entries 0xFF0000
        // and 0x00FF00 give "ff0000,00ff00", with commas between all 16 entries.
        std::snprintf(entry, sizeof entry, "%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
        text += (text.empty() ? "" : ",") + std::string(entry);
    }
    return text;
}

// Owns the decoder context and the reusable packet and frees both on scope exit, including when
// firstSubpicture throws; the packet exists from construction, the context only once it is set.
struct SubtitleCodec {
    AVCodecContext* context = nullptr;
    AVPacket* packet = av_packet_alloc();
    ~SubtitleCodec() {
        av_packet_free(&packet);
        avcodec_free_context(&context);
    }
};

// A subpicture stream's packets joined into units as the probe joins them: a unit starts in
// a packet with a PTS and is whole at the size its first two bytes give. A unit that a lost
// or damaged packet left short is dropped at the next start, so the next whole one decodes.
class UnitJoiner {
  public:
    // Returns the unit once this packet completes it.
    const std::vector<std::uint8_t>* add(const PesPacket& packet) {
        // A PTS marks a unit's start and drops any partial unit. The size is big-endian at
        // kSpuSize, e.g. bytes 0x01 0x2C give 300; a packet under 2 bytes leaves 0, so packets are
        // ignored until the next start.
        if (packet.pts) {
            unit_.clear();
            pts_ = *packet.pts;
            expected_ = packet.size >= 2 ? (std::size_t{packet.payload[ifo::kSpuSize]} << 8) |
                                               packet.payload[ifo::kSpuSize + 1]
                                         : 0;
        }
        if (expected_ == 0) return nullptr;
        // Packets are padded to whole packs: the last one may carry bytes beyond the unit.
        const std::size_t take = std::min(packet.size, expected_ - unit_.size());
        unit_.insert(unit_.end(), packet.payload, packet.payload + take);
        if (unit_.size() < expected_) return nullptr;
        // Resetting to 0 makes packets up to the next start be ignored; the returned unit stays
        // unchanged until a packet with a PTS clears it.
        expected_ = 0;
        return &unit_;
    }
    // The PTS of the unit most recently started, which is the one add just returned.
    std::uint64_t pts() const { return pts_; }

  private:
    std::vector<std::uint8_t> unit_;
    std::size_t expected_ = 0;  // 0 while waiting for a unit's start
    std::uint64_t pts_ = 0;
};

// The first rectangle of a decoded subtitle, as RGBA.
PlacedPicture placed(const AVSubtitleRect& rect) {
    // Four bytes per pixel, RGBA, sized from the rectangle's width and height.
    PlacedPicture out{
        rect.x,
        rect.y,
        {rect.w, rect.h, std::vector<std::uint8_t>(std::size_t(rect.w) * rect.h * 4)}};
    // In libavcodec's bitmap rectangles, data[1] holds the 32-bit ARGB colours and data[0] holds
    // one index per pixel, with rows linesize[0] bytes apart.
    const auto* colours = reinterpret_cast<const std::uint32_t*>(rect.data[1]);
    for (int y = 0; y < rect.h; ++y) {
        for (int x = 0; x < rect.w; ++x) {
            const std::uint32_t argb = colours[rect.data[0][y * rect.linesize[0] + x]];
            std::uint8_t* to = out.picture.at(x, y);
            to[0] = (argb >> 16) & 0xFF;
            to[1] = (argb >> 8) & 0xFF;
            to[2] = argb & 0xFF;
            to[3] = argb >> 24;
        }
    }
    return out;
}

}  // namespace

SubtitleScene firstSubpicture(const TitleCells& title, ListedStream stream, double startSeconds,
                              bool withFrame, const LogLine& log) {
    // Every message and error below starts with this name.
    const std::string name = "Дорожка субтитров " + std::to_string(stream.shown);
    const std::optional<int> vobStream = title.subtitleVobStream(stream.onDisc);
    quietLibav();
    if (!vobStream) throw ifo::Error(name + ": в самом длинном фильме набора её нет");

    SubtitleCodec codec;
    const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_DVD_SUBTITLE);
    // Without the decoder the context stays null, opened becomes -1 and the throw below follows.
    codec.context = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "palette", paletteOption(title.palette()).c_str(), 0);
    const int opened = codec.context ? avcodec_open2(codec.context, decoder, &options) : -1;
    // The options are freed whether or not the open succeeded.
    av_dict_free(&options);
    if (opened < 0) throw ifo::Error("Декодер субтитров не открывается");

    std::optional<SubtitleScene> scene;
    std::vector<VideoPiece> video;
    bool anyPacket = false;
    int damaged = 0;
    UnitJoiner units;
    // Each unit is decoded on its own. A decode error counts as damage; a result with a non-empty
    // first rectangle becomes the scene. The subtitle is freed only when one was produced, and the
    // packet is unreferenced so it can be reused.
    auto decodeUnit = [&](const std::vector<std::uint8_t>& unit, std::uint64_t pts) {
        if (av_new_packet(codec.packet, static_cast<int>(unit.size())) < 0) return;
        std::copy(unit.begin(), unit.end(), codec.packet->data);
        codec.packet->pts = static_cast<std::int64_t>(pts);
        AVSubtitle subtitle{};
        int got = 0;
        if (avcodec_decode_subtitle2(codec.context, &subtitle, &got, codec.packet) < 0) {
            ++damaged;
        } else if (got && subtitle.num_rects > 0 && subtitle.rects[0]->w > 0) {
            scene = SubtitleScene{placed(*subtitle.rects[0]), pts, std::nullopt};
        }
        if (got) avsubtitle_free(&subtitle);
        av_packet_unref(codec.packet);
    };
    bool done = false;
    title.readPacks(
        title.locate(startSeconds),
        [&](const std::uint8_t* pack) {
            // A damaged pack is skipped whole, as the probe skips it: none of it is trusted.
            if (!forEachPacket(pack, kPackSize, [](const PesPacket&) {})) {
                ++damaged;
                return true;
            }
            forEachPacket(pack, kPackSize, [&](const PesPacket& packet) {
                if (done) return;
                // Each navigation packet starts a VOBU, and video holds only the current one's
                // packets. E.g. picture PTS 9000 with VOBUs starting at 0, 4500 and 13500: clears
                // at 0 and 4500, stops at 13500 holding the VOBU from 4500.
                if (packet.kind == PacketKind::kNavigation && withFrame) {
                    const std::optional<std::uint64_t> start = vobuStartPts(packet);
                    if (!start) return;
                    // The frame lies in the VOBUs read so far once one starts after it.
                    if (scene && *start > scene->pts) {
                        done = true;
                    } else {
                        video.clear();
                    }
                } else if (packet.kind == PacketKind::kVideo && withFrame) {
                    video.push_back({{packet.payload, packet.payload + packet.size}, packet.pts});
                } else if (packet.kind == PacketKind::kSubpicture &&
                           packet.vobStream == *vobStream && !scene) {
                    anyPacket = true;
                    if (const std::vector<std::uint8_t>* unit = units.add(packet)) {
                        decodeUnit(*unit, units.pts());
                    }
                    // Without a frame to find, reading stops as soon as the picture decodes.
                    if (scene && !withFrame) done = true;
                }
            });
            return !done;
        },
        log);
    if (damaged > 0) {
        log(name + ": пропущено повреждённых пакетов: " + std::to_string(damaged));
    }
    // anyPacket tells the two failures apart: the stream's packets were found but none decoded, or
    // none were found at all.
    if (!scene) {
        throw ifo::Error(name + (anyPacket ? ": с этого места нет ни одной картинки"
                                           : ": пакетов этой дорожки с этого места нет"));
    }
    if (withFrame) {
        scene->frame = frameAt(video, scene->pts);
        // A frame that does not decode is only logged; the scene is still returned with no frame.
        if (!scene->frame) log(name + ": кадр видео под картинкой не декодируется");
    }
    return std::move(*scene);
}

FrameSize sceneFrame(const TitleCells& title, const SubtitleScene& scene, ListedStream stream) {
    // The decoded frame's size is preferred; the size from the video attributes is used only when
    // no frame was decoded.
    const FrameSize size =
        scene.frame ? FrameSize{scene.frame->width, scene.frame->height} : title.frameSize();
    const PlacedPicture& placed = scene.subpicture;
    // Only a picture wholly outside the frame throws; a partial overlap passes. E.g. with a
    // 720-wide frame, x=720 throws, while x=-10 with width 20 ends at 10 and passes.
    if (placed.x >= size.width || placed.y >= size.height || placed.x + placed.picture.width <= 0 ||
        placed.y + placed.picture.height <= 0) {
        throw ifo::Error("Дорожка субтитров " + std::to_string(stream.shown) + ": картинка " +
                         std::to_string(placed.picture.width) + "×" +
                         std::to_string(placed.picture.height) + " в точке " +
                         std::to_string(placed.x) + ", " + std::to_string(placed.y) +
                         " лежит целиком за пределами кадра " + std::to_string(size.width) + "×" +
                         std::to_string(size.height));
    }
    return size;
}

}  // namespace media
