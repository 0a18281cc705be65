// Stands for libdvdcss on the library path: it leaves a mark (the file that
// TROVIK_FAKE_DVDCSS_MARK names) when a program loads it.

#include <cstdio>
#include <cstdlib>

namespace {

[[gnu::constructor]] void markLoaded() {
    if (const char* mark = std::getenv("TROVIK_FAKE_DVDCSS_MARK")) {
        if (std::FILE* file = std::fopen(mark, "w")) std::fclose(file);
    }
}

}  // namespace
