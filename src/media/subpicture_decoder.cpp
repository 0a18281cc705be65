#include "media/subpicture_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdio>
#include <string>

#include "ifo/error.h"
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
        std::snprintf(entry, sizeof entry, "%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
        text += (text.empty() ? "" : ",") + std::string(entry);
    }
    return text;
}

struct SubtitleCodec {
    AVCodecContext* context = nullptr;
    AVCodecParserContext* parser = nullptr;
    AVPacket* packet = av_packet_alloc();
    ~SubtitleCodec() {
        av_packet_free(&packet);
        if (parser) av_parser_close(parser);
        avcodec_free_context(&context);
    }
};

// The first rectangle of a decoded subtitle, as RGBA.
PlacedPicture placed(const AVSubtitleRect& rect) {
    PlacedPicture out{
        rect.x,
        rect.y,
        {rect.w, rect.h, std::vector<std::uint8_t>(std::size_t(rect.w) * rect.h * 4)}};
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

SubtitleScene firstSubpicture(const TitleCells& title, int k, double startSeconds, bool withFrame,
                              const LogLine& log) {
    const std::string name = "Дорожка субтитров " + std::to_string(k);
    const std::optional<int> vobStream = title.subtitleVobStream(k);
    quietLibav();
    if (!vobStream) throw ifo::Error(name + ": в самом длинном фильме набора её нет");

    SubtitleCodec codec;
    const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_DVD_SUBTITLE);
    codec.context = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "palette", paletteOption(title.palette()).c_str(), 0);
    const int opened = codec.context ? avcodec_open2(codec.context, decoder, &options) : -1;
    av_dict_free(&options);
    codec.parser = av_parser_init(AV_CODEC_ID_DVD_SUBTITLE);
    if (opened < 0 || !codec.parser) throw ifo::Error("Декодер субтитров не открывается");

    std::optional<SubtitleScene> scene;
    std::vector<VideoPiece> video;
    bool anyPacket = false;
    int damaged = 0;
    auto decodeUnit = [&](std::uint8_t* unit, int size, std::int64_t pts) {
        if (av_new_packet(codec.packet, size) < 0) return;
        std::copy(unit, unit + size, codec.packet->data);
        codec.packet->pts = pts;
        AVSubtitle subtitle{};
        int got = 0;
        if (avcodec_decode_subtitle2(codec.context, &subtitle, &got, codec.packet) < 0) {
            ++damaged;
        } else if (got && subtitle.num_rects > 0 && subtitle.rects[0]->w > 0) {
            scene = SubtitleScene{placed(*subtitle.rects[0]),
                                  pts == AV_NOPTS_VALUE ? 0 : static_cast<std::uint64_t>(pts),
                                  std::nullopt};
        }
        if (got) avsubtitle_free(&subtitle);
        av_packet_unref(codec.packet);
    };
    bool done = false;
    title.readPacks(
        title.locate(startSeconds),
        [&](const std::uint8_t* pack) {
            const bool sound = forEachPacket(pack, kPackSize, [&](const PesPacket& packet) {
                if (done) return;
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
                    const std::uint8_t* data = packet.payload;
                    int size = static_cast<int>(packet.size);
                    std::int64_t pts = packet.pts ? static_cast<std::int64_t>(*packet.pts)
                                                  : std::int64_t{AV_NOPTS_VALUE};
                    while (size > 0 && !scene) {
                        std::uint8_t* unit = nullptr;
                        int unitSize = 0;
                        const int used = av_parser_parse2(codec.parser, codec.context, &unit,
                                                          &unitSize, data, size, pts, pts, 0);
                        if (used < 0) break;
                        data += used;
                        size -= used;
                        pts = AV_NOPTS_VALUE;
                        if (unitSize > 0) decodeUnit(unit, unitSize, codec.parser->pts);
                    }
                    if (scene && !withFrame) done = true;
                }
            });
            if (!sound) ++damaged;
            return !done;
        },
        log);
    if (damaged > 0) {
        log(name + ": пропущено повреждённых пакетов: " + std::to_string(damaged));
    }
    if (!scene) {
        throw ifo::Error(name + (anyPacket ? ": с этого места нет ни одной картинки"
                                           : ": пакетов этой дорожки с этого места нет"));
    }
    if (withFrame) {
        scene->frame = frameAt(video, scene->pts);
        if (!scene->frame) log(name + ": кадр видео под картинкой не декодируется");
    }
    return std::move(*scene);
}

}  // namespace media
