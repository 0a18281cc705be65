#pragma once

#include <string>
#include <vector>

namespace cli {

// A sample asked for on the command line: listed stream k into a file.
struct SampleRequest {
    enum Kind { kAudio, kSubtitle } kind;
    int stream;  // as the options number it
    std::string file;
    int onDisc = 0;  // its number on the disc, once the scan has read it; 0 for `stream`
};

// "K=FILE" of --audio-sample (K 1 … 8) or --subtitle-sample (K 1 … 32). Throws UsageError.
SampleRequest parseSample(const std::string& option, const std::string& text,
                          SampleRequest::Kind kind);

struct SampleResult {
    bool written = false;
    std::string messages;  // the helper's lines: why it failed, or what it skipped
};

// Writes the sample through trovik-sample, which decodes it: trovik-cli is static and
// libavcodec cannot be linked so.
SampleResult writeSample(const SampleRequest& request, const std::string& disc, int titleSet,
                         double startSeconds);

}  // namespace cli
