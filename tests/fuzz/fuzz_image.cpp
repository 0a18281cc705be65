// The scan and the write on DVD images: a base image (the sample disc, made by genisoimage with
// UDF and ISO 9660; fuzz_seeds makes it) with fuzzed bytes laid over it, its length cut.
//
// Input: the image's length in 512-byte units (16 bits; 0 keeps the base image's), then runs of
// a 24-bit offset (taken modulo the length), an 8-bit length and an 8-bit value, all
// little-endian.
//
// Checked: the scan never writes; a refused or failed write changes nothing; a completed one
// changes bytes only inside the extents of the image's information files, as its listing gives
// them, and never the image's length.

#include <cstdlib>
#include <filesystem>

#include "support/disc_builder.h"
#include "editing/editor.h"
#include "fuzz_disc.h"
#include "ifo/error.h"

namespace {

namespace fs = std::filesystem;

fixtures::Bytes image(const std::uint8_t* data, std::size_t size) {
    static const fixtures::Bytes base = fixtures::readFile(TROVIK_FUZZ_BASE_IMAGE);
    fixtures::Bytes bytes = base;
    if (size < 2) return bytes;
    const std::size_t length = (data[0] | data[1] << 8) * std::size_t{512};
    if (length != 0 && length < bytes.size()) bytes.resize(length);
    if (bytes.empty()) return bytes;
    for (std::size_t at = 2; at + 5 <= size; at += 5) {
        const std::size_t offset =
            (data[at] | data[at + 1] << 8 | data[at + 2] << 16) % bytes.size();
        for (std::size_t i = offset; i < offset + data[at + 3] && i < bytes.size(); ++i) {
            bytes[i] = data[at + 4];
        }
    }
    return bytes;
}

bool changedOnlyInside(const fixtures::Bytes& before, const fixtures::Bytes& after,
                       const ifo::DiscSource& source) {
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) continue;
        bool inside = false;
        for (const ifo::DiscSource::Entry& entry : source.entries()) {
            inside |= i >= entry.offset && i < entry.offset + entry.length.value_or(0);
        }
        if (!inside) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzing::Workspace workspace;
    static const std::string path = workspace.path() + "/disc.iso";
    static const int state = ::setenv("XDG_STATE_HOME", (workspace.path() + "/state").c_str(), 1);
    (void)state;
    fs::remove(path + ".trovik-unfinished-write.journal");
    const fixtures::Bytes before = image(data, size);
    fixtures::writeFile(path, before);

    editing::Editor editor([](const std::string&) {});
    fuzzing::scan(editor, path);
    if (fixtures::readFile(path) != before) std::abort();  // the scan wrote
    if (!editor.state().scanComplete()) return 0;

    editor.state().selectCode(1, "ru");
    bool written = false;
    try {
        editor.write();
        written = true;
    } catch (const ifo::Error&) {
        // Refused or failed, as the program reports it; checked below.
    }
    const fixtures::Bytes after = fixtures::readFile(path);
    if (after.size() != before.size()) std::abort();
    if (!written && after != before) std::abort();  // refused, yet written
    if (!changedOnlyInside(before, after, editor.state().disc()->source)) std::abort();
    return 0;
}
