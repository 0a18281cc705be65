// The decoding module (libtrovik-decoding.so) that the desktop program loads on first use.
#include <exception>

#include "media/decoding.h"
#include "media/subpicture_decoder.h"
#include "qt_sound_output.h"

namespace media {

namespace {

// Owns one Playback built in place from play's arguments; destroying the handle destroys it, and
// stop forwards to it.
class RunningPlayback : public PlaybackHandle {
  public:
    template <typename... Arguments>
    explicit RunningPlayback(Arguments&&... arguments)
        : playback_(std::forward<Arguments>(arguments)...) {}
    void stop() override { playback_.stop(); }

  private:
    Playback playback_;
};

class ModuleDecoding : public Decoding {
  public:
    std::unique_ptr<PlaybackHandle> play(const std::string& disc, int titleSet, ListedStream stream,
                                         double startSeconds, PcmSink& sink, LogLine log,
                                         std::function<void()> ended) override {
        return std::make_unique<RunningPlayback>(disc, titleSet, stream, startSeconds, sink,
                                                 std::move(log), std::move(ended));
    }

    bool haveSoundOutput() override { return gui::haveQtSoundOutput(); }
    std::unique_ptr<SoundOutput> soundOutput() override { return gui::qtSoundOutput(); }

    std::optional<FramedSubtitle> subtitleOverFrame(const std::string& disc, int titleSet,
                                                    ListedStream stream, double startSeconds,
                                                    const LogLine& log) override {
        // Any std::exception from reading the title, finding the scene or composing is logged by
        // its message and turned into none, so no exception leaves the module.
        try {
            const TitleCells title(disc, titleSet);
            const SubtitleScene scene = firstSubpicture(title, stream, startSeconds, true, log);
            const FrameSize size = sceneFrame(title, scene, stream);
            RgbaPicture ground;
            if (scene.frame) {
                ground = *scene.frame;
            } else {
                // With no decoded frame, the ground is an opaque black picture of the scene's
                // frame size: zero-filled, then every fourth byte, the alpha, is set to 255.
                ground = {size.width, size.height,
                          std::vector<std::uint8_t>(std::size_t(size.width) * size.height * 4)};
                for (std::size_t i = 3; i < ground.pixels.size(); i += 4) ground.pixels[i] = 255;
            }
            // The display aspect ratio comes from the title's wide flag, not from the picture's
            // pixel size.
            return FramedSubtitle{compose(scene.subpicture, ground.width, ground.height, &ground),
                                  title.wide() ? 16.0 / 9.0 : 4.0 / 3.0};
        } catch (const std::exception& e) {
            log(e.what());
            return std::nullopt;
        }
    }
};

}  // namespace

}  // namespace media

extern "C" __attribute__((visibility("default"))) media::Decoding* trovikDecoding() {
    // Built on the first call, and the same object is returned every time; extern "C" with default
    // visibility keeps the name unmangled and exported, so the loader finds it by kDecodingEntry's
    // text.
    static media::ModuleDecoding decoding;
    return &decoding;
}
