// The decoding module (libtrovik-decoding.so) that the desktop program loads on first use.
#include <exception>

#include "decoding/decoding.h"
#include "decoding/qt_sound_output.h"
#include "media/subpicture_decoder.h"

namespace decoding {

namespace {

// Owns a media::Playback built from whatever arguments play() passes, and exposes it to the
// desktop program only through PlaybackHandle.
class RunningPlayback : public PlaybackHandle {
  public:
    template <typename... Arguments>
    explicit RunningPlayback(Arguments&&... arguments)
        : playback_(std::forward<Arguments>(arguments)...) {}
    void stop() override { playback_.stop(); }

  private:
    media::Playback playback_;
};

// Carries out the module's calls by handing them to media and to the Qt sound output; it holds no
// state of its own.
class ModuleDecoding : public Decoding {
  public:
    std::unique_ptr<PlaybackHandle> play(const std::string& disc, int titleSet,
                                         media::ListedStream stream, double startSeconds,
                                         media::PcmSink& sink, media::LogLine log,
                                         std::function<void()> ended) override {
        // Ownership of the running playback passes to the caller through the returned handle.
        return std::make_unique<RunningPlayback>(disc, titleSet, stream, startSeconds, sink,
                                                 std::move(log), std::move(ended));
    }

    bool haveSoundOutput() override { return haveQtSoundOutput(); }
    std::unique_ptr<SoundOutput> soundOutput() override { return qtSoundOutput(); }

    std::optional<FramedSubtitle> subtitleOverFrame(const std::string& disc, int titleSet,
                                                    media::ListedStream stream, double startSeconds,
                                                    const media::LogLine& log) override {
        try {
            const media::TitleCells title(disc, titleSet);
            const media::SubtitleScene scene =
                media::firstSubpicture(title, stream, startSeconds, true, log);
            const media::FrameSize size = media::sceneFrame(title, scene, stream);
            // With no decoded frame, the ground is opaque black at the scene's frame size. Each
            // pixel takes four bytes with zero colour, and every fourth byte from index 3 is set
            // to 255 alpha, so 720 by 576 gives 1,658,880 bytes.
            media::RgbaPicture ground;
            if (scene.frame) {
                ground = *scene.frame;
            } else {
                ground = {size.width, size.height,
                          std::vector<std::uint8_t>(std::size_t(size.width) * size.height * 4)};
                for (std::size_t i = 3; i < ground.pixels.size(); i += 4) ground.pixels[i] = 255;
            }
            // The aspect comes from the title set's wide flag, not from the picture's pixel size.
            return FramedSubtitle{
                media::compose(scene.subpicture, ground.width, ground.height, &ground),
                title.wide() ? 16.0 / 9.0 : 4.0 / 3.0};
        } catch (const std::exception& e) {
            // Any failure, from opening the title to composing, reaches the caller only as a log
            // line and an empty result.
            log(e.what());
            return std::nullopt;
        }
    }
};

}  // namespace

}  // namespace decoding

// C linkage and default visibility keep the symbol's name exactly kDecodingEntry, so it can be
// found by name. The function-local static makes one ModuleDecoding for the process, built on the
// first call, and every call returns the same pointer.
extern "C" __attribute__((visibility("default"))) decoding::Decoding* trovikDecoding() {
    static decoding::ModuleDecoding decoding;
    return &decoding;
}
