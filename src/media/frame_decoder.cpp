/*
 * Decodes the MPEG-2 video frame shown at a given time from a run of PES pieces. Pieces go through
 * libavcodec's parser, which cuts them into whole pictures, and then to the decoder. A receive
 * step keeps the latest frame not after the wanted time and stops everything once a frame at or
 * after it arrives. Decoder owns the libav objects for one call, and toRgba converts the kept
 * frame.
 */
#include "media/frame_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <memory>

#include "media/libav_quiet.h"

namespace media {

namespace {

struct Decoder {
    AVCodecContext* context = nullptr;
    AVCodecParserContext* parser = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    ~Decoder() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        if (parser) av_parser_close(parser);
        avcodec_free_context(&context);
    }
};

RgbaPicture toRgba(const AVFrame* frame) {
    RgbaPicture picture{frame->width, frame->height,
                        std::vector<std::uint8_t>(std::size_t(frame->width) * frame->height * 4)};
    SwsContext* scale = sws_getContext(
        frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
        frame->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scale) return {};
    std::uint8_t* planes[1] = {picture.pixels.data()};
    const int strides[1] = {frame->width * 4};
    sws_scale(scale, frame->data, frame->linesize, 0, frame->height, planes, strides);
    sws_freeContext(scale);
    return picture;
}

}  // namespace

std::optional<RgbaPicture> frameAt(const std::vector<VideoPiece>& pieces, std::uint64_t pts) {
    quietLibav();
    Decoder d;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG2VIDEO);
    d.context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!d.context || avcodec_open2(d.context, codec, nullptr) < 0) return std::nullopt;
    d.parser = av_parser_init(AV_CODEC_ID_MPEG2VIDEO);
    if (!d.parser) return std::nullopt;

    std::optional<RgbaPicture> shown;
    bool passed = false;
    auto receive = [&] {
        // The first frame is always kept, so a time before every frame still yields one; with pts
        // 9000 and frames at 3003, 6006 and 9009, 6006 is kept and 9009 ends decoding.
        while (!passed && avcodec_receive_frame(d.context, d.frame) == 0) {
            const std::int64_t time = d.frame->best_effort_timestamp;
            if (!shown || time == AV_NOPTS_VALUE || time <= static_cast<std::int64_t>(pts)) {
                shown = toRgba(d.frame);
            }
            if (time != AV_NOPTS_VALUE && time >= static_cast<std::int64_t>(pts)) passed = true;
            av_frame_unref(d.frame);
        }
    };
    auto decode = [&](std::uint8_t* data, int size, std::int64_t time) {
        // av_new_packet allocates the padding that libavcodec reads past the data, so the parser's
        // output is copied in rather than used in place.
        if (av_new_packet(d.packet, size) < 0) return;
        std::copy(data, data + size, d.packet->data);
        d.packet->pts = time;
        if (avcodec_send_packet(d.context, d.packet) >= 0) receive();
        av_packet_unref(d.packet);
    };
    for (const VideoPiece& piece : pieces) {
        const std::uint8_t* data = piece.bytes.data();
        int size = static_cast<int>(piece.bytes.size());
        std::int64_t time =
            piece.pts ? static_cast<std::int64_t>(*piece.pts) : std::int64_t{AV_NOPTS_VALUE};
        while (size > 0 && !passed) {
            std::uint8_t* out = nullptr;
            int outSize = 0;
            const int used =
                av_parser_parse2(d.parser, d.context, &out, &outSize, data, size, time, time, 0);
            if (used < 0) break;
            data += used;
            size -= used;
            // A piece's time goes to the parser only once, so it is not attached to later pictures
            // cut from the same piece.
            time = AV_NOPTS_VALUE;
            if (outSize > 0) decode(out, outSize, d.parser->pts);
        }
        if (passed) break;
    }
    // Without a frame at or after pts, parsing with no input releases the last picture the parser
    // holds. A null packet then drains the frames the decoder still delays for reordering.
    if (!passed) {
        std::uint8_t* out = nullptr;
        int outSize = 0;
        av_parser_parse2(d.parser, d.context, &out, &outSize, nullptr, 0, AV_NOPTS_VALUE,
                         AV_NOPTS_VALUE, 0);
        if (outSize > 0) decode(out, outSize, d.parser->pts);
        avcodec_send_packet(d.context, nullptr);
        receive();
    }
    return shown;
}

}  // namespace media
