// The scan on folders built from fuzzed bytes: it must never crash, never write, and leave a
// state that agrees with itself.

#include <cstdlib>

#include "catalog/conversions.h"
#include "editing/editor.h"
#include "fuzz_disc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::Workspace workspace;
    const fuzzing::DecodedDisc disc = fuzzing::decode(data, size);
    workspace.fill(disc.files);

    editing::Editor editor([](const std::string&) {});
    fuzzing::scan(editor, workspace.path());

    if (!workspace.holds(disc.files)) std::abort();  // the scan wrote
    const editing::EditorState& state = editor.state();
    if (state.scanComplete()) {
        if (state.movieIfoFile().empty()) std::abort();
        const int streams = catalog::StrToInt(state.countText());
        if (streams < 0 || streams > 65535) std::abort();  // the 16-bit count
        if (streams >= 1 && streams <= 8) {
            for (int k = 1; k <= 8; ++k) {
                if (state.list(k).enabled != (k <= streams)) std::abort();
            }
        }
    }
    return 0;
}
