/*
 * Writes short samples of a listed stream to files. Audio is decoded from a start time into a
 * fixed number of samples and stored as WAV. A subtitle's first picture is drawn on a frame-sized
 * transparent canvas and stored as PNG. Both go through writeWhole, so the file only appears when
 * it is complete.
 */
#include "media/sample.h"

#include <algorithm>
#include <vector>

#include "media/audio_stream.h"
#include "media/sample_files.h"
#include "media/subpicture_decoder.h"

namespace media {

void writeAudioSample(const std::string& disc, int titleSet, ListedStream stream,
                      double startSeconds, const std::string& path, const LogLine& log) {
    const TitleCells title(disc, titleSet);
    // Interleaved samples, not frames: 10 s × 48000 frames × 2 channels = 960000.
    const auto wanted = static_cast<std::size_t>(kAudioSampleSeconds * kSampleRate) * kChannels;
    std::vector<std::int16_t> samples;
    samples.reserve(wanted);
    decodeAudio(
        title, stream, startSeconds,
        [&](const std::int16_t* pcm, std::size_t frames) {
            // This trims the last block so the total never passes wanted. Returning false once it
            // is full ends decoding.
            const std::size_t take = std::min(wanted - samples.size(), frames * kChannels);
            samples.insert(samples.end(), pcm, pcm + take);
            return samples.size() < wanted;
        },
        nullptr, log);
    writeWhole(path, wavBytes(samples));
}

void writeSubtitleSample(const std::string& disc, int titleSet, ListedStream stream,
                         double startSeconds, const std::string& path, const LogLine& log) {
    const TitleCells title(disc, titleSet);
    const SubtitleScene scene = firstSubpicture(title, stream, startSeconds, true, log);
    const FrameSize size = sceneFrame(title, scene, stream);
    // With no ground, compose draws onto a transparent canvas the size of the frame.
    writeWhole(path, pngBytes(compose(scene.subpicture, size.width, size.height)));
}

}  // namespace media
