/*
 * Decodes one audio stream, of the coding chosen at construction, into 16-bit stereo at
 * kSampleRate through libavcodec and libswresample. feed passes bytes through a parser that cuts
 * them into frames, or straight on for LPCM. decode sends each frame as a packet, and drain pulls
 * every decoded frame, converts it and hands it to the caller's PcmOut. flush pushes out the frame
 * the parser still holds. Codec owns the libav objects and the reused output buffer; damaged_
 * counts failures only once decodedAny_ is set.
 */
#include "media/audio_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <vector>

#include "ifo/error.h"
#include "media/libav_quiet.h"

namespace media {

namespace {

// A value outside the four cases gives AV_CODEC_ID_NONE, which finds no decoder, so the
// constructor throws.
AVCodecID codecId(StreamCoding coding) {
    switch (coding) {
        case StreamCoding::kAc3:
            return AV_CODEC_ID_AC3;
        case StreamCoding::kMpeg:
            return AV_CODEC_ID_MP2;
        case StreamCoding::kLpcm:
            return AV_CODEC_ID_PCM_DVD;
        case StreamCoding::kDts:
            return AV_CODEC_ID_DTS;
    }
    return AV_CODEC_ID_NONE;
}

bool sameLayout(const AVChannelLayout& a, const AVChannelLayout& b) {
    return av_channel_layout_compare(&a, &b) == 0;
}

}  // namespace

// packet and frame are allocated with the Codec and reused on every call; inFormat starts at -1,
// which matches no frame format.
struct AudioDecoder::Codec {
    AVCodecContext* context = nullptr;
    AVCodecParserContext* parser = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwrContext* resampler = nullptr;
    AVChannelLayout inLayout{};
    int inFormat = -1;
    int inRate = 0;
    std::vector<std::int16_t> pcm;

    ~Codec() {
        swr_free(&resampler);
        av_channel_layout_uninit(&inLayout);
        av_frame_free(&frame);
        av_packet_free(&packet);
        // The parser is closed only when one was made, which never happens for LPCM.
        if (parser) av_parser_close(parser);
        avcodec_free_context(&context);
    }
};

AudioDecoder::AudioDecoder(StreamCoding coding) : codec_(std::make_unique<Codec>()) {
    quietLibav();
    const AVCodecID id = codecId(coding);
    const AVCodec* decoder = avcodec_find_decoder(id);
    codec_->context = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    // A missing decoder and a failed open both throw; codec_ is already built, so its destructor
    // frees the context.
    if (!codec_->context || avcodec_open2(codec_->context, decoder, nullptr) < 0) {
        throw ifo::Error("Декодер звука не открывается");
    }
    // LPCM packets are whole frames as they come; the others are cut into frames.
    if (coding != StreamCoding::kLpcm) codec_->parser = av_parser_init(id);
}

AudioDecoder::~AudioDecoder() = default;

void AudioDecoder::feed(const std::uint8_t* data, std::size_t size, const PcmOut& out) {
    if (!codec_->parser) {
        decode(data, size, out);
        return;
    }
    while (size > 0) {
        std::uint8_t* frame = nullptr;
        int frameSize = 0;
        // The parser may hold bytes back and return a frame completed from earlier calls; `used`
        // counts this call's bytes it took, and a negative value drops the rest.
        const int used =
            av_parser_parse2(codec_->parser, codec_->context, &frame, &frameSize, data,
                             static_cast<int>(size), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (used < 0) break;
        data += used;
        size -= static_cast<std::size_t>(used);
        if (frameSize > 0) decode(frame, static_cast<std::size_t>(frameSize), out);
    }
}

void AudioDecoder::flush(const PcmOut& out) {
    if (codec_->parser) {
        std::uint8_t* frame = nullptr;
        int frameSize = 0;
        // Empty input asks the parser for the frame it still holds.
        av_parser_parse2(codec_->parser, codec_->context, &frame, &frameSize, nullptr, 0,
                         AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (frameSize > 0) decode(frame, static_cast<std::size_t>(frameSize), out);
    }
}

void AudioDecoder::decode(const std::uint8_t* data, std::size_t size, const PcmOut& out) {
    AVPacket* packet = codec_->packet;
    // A failed allocation drops the frame without counting it as damage.
    if (av_new_packet(packet, static_cast<int>(size)) < 0) return;
    std::copy(data, data + size, packet->data);
    const int sent = avcodec_send_packet(codec_->context, packet);
    av_packet_unref(packet);
    // Reading starts in a VOBU, where the stream is seldom at a frame's start: what comes
    // before the first frame that decodes is no damage.
    if (sent < 0) {
        if (decodedAny_) ++damaged_;
        return;
    }
    drain(out);
}

void AudioDecoder::drain(const PcmOut& out) {
    Codec& c = *codec_;
    for (;;) {
        const int received = avcodec_receive_frame(c.context, c.frame);
        // EAGAIN means the decoder wants more input, so the loop ends until the next packet.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
        if (received < 0) {
            if (decodedAny_) ++damaged_;
            return;
        }
        decodedAny_ = true;
        // A change of channels or rate mid-stream gets a resampler of its own.
        if (!c.resampler || !sameLayout(c.inLayout, c.frame->ch_layout) ||
            c.inFormat != c.frame->format || c.inRate != c.frame->sample_rate) {
            swr_free(&c.resampler);
            av_channel_layout_uninit(&c.inLayout);
            av_channel_layout_copy(&c.inLayout, &c.frame->ch_layout);
            c.inFormat = c.frame->format;
            c.inRate = c.frame->sample_rate;
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            // Output is stereo signed 16-bit at kSampleRate. A failed setup drops just this frame,
            // counts it as damage and goes on to the next frame.
            if (swr_alloc_set_opts2(&c.resampler, &stereo, AV_SAMPLE_FMT_S16, kSampleRate,
                                    &c.inLayout, static_cast<AVSampleFormat>(c.inFormat), c.inRate,
                                    0, nullptr) < 0 ||
                swr_init(c.resampler) < 0) {
                swr_free(&c.resampler);
                ++damaged_;
                av_frame_unref(c.frame);
                continue;
            }
        }
        // room is an upper bound of samples per channel, including any still buffered; swr_convert
        // returns how many per channel it wrote, and out receives that count with the interleaved
        // buffer.
        const int room = swr_get_out_samples(c.resampler, c.frame->nb_samples);
        c.pcm.resize(static_cast<std::size_t>(room) * kChannels);
        auto* pcmData = reinterpret_cast<std::uint8_t*>(c.pcm.data());
        const int frames = swr_convert(c.resampler, &pcmData, room,
                                       const_cast<const std::uint8_t**>(c.frame->extended_data),
                                       c.frame->nb_samples);
        av_frame_unref(c.frame);
        if (frames > 0) out(c.pcm.data(), static_cast<std::size_t>(frames));
    }
}

}  // namespace media
