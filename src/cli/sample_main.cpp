// trovik-sample DISC TITLESET audio|subtitle K SHOWN START FILE: the samples trovik-cli asks
// for, of listed stream K on the disc, which messages call SHOWN (its number in a new order),
// decoded by libavcodec (which the static trovik-cli cannot link). Exit status 0 written,
// 1 failed (the message on stderr), 2 misused.
#include <exception>
#include <iostream>
#include <string>

#include "catalog/conversions.h"
#include "ifo/error.h"
#include "media/sample.h"

int main(int argc, char** argv) {
    if (argc != 8) {
        std::cerr << "Usage: trovik-sample DISC TITLESET audio|subtitle K SHOWN START FILE\n";
        return 2;
    }
    const std::string kind = argv[3];
    try {
        const int titleSet = catalog::StrToInt(argv[2]);
        const media::ListedStream stream{catalog::StrToInt(argv[4]), catalog::StrToInt(argv[5])};
        const double start = std::stod(argv[6]);
        const media::LogLine log = [](const std::string& line) { std::cerr << line << '\n'; };
        if (kind == "audio") {
            media::writeAudioSample(argv[1], titleSet, stream, start, argv[7], log);
        } else if (kind == "subtitle") {
            media::writeSubtitleSample(argv[1], titleSet, stream, start, argv[7], log);
        } else {
            std::cerr << "trovik-sample: audio or subtitle, not " << kind << '\n';
            return 2;
        }
    } catch (const ifo::Error& e) {
        std::cerr << e.what();
        if (!e.file().empty()) std::cerr << " (" << e.file() << ')';
        std::cerr << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
