// The real write and undo of an authored image under a power cut at every file call. The
// image's files are located by its own file systems in the authored image; every byte is read
// and written through the simulated disk, which holds the same image at the same path.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/disc_builder.h"
#include "txn/power_cut_editor.h"

namespace power_cut {
namespace {

const std::string kImage = std::string(TROVIK_REAL_DISCS) + "/images/two-langs.iso";

class PowerCutImageEditor : public ::testing::TestWithParam<Run> {
  protected:
    Sweep sweep() {
        const std::filesystem::path image = std::filesystem::canonical(kImage);
        disk.put(image.string(), fixtures::readFile(image.string()));
        const Layout layout{
            "image", {image.parent_path().string(), image.filename().string(), true, {}}, {}};
        return editorSweep(disk, layout, GetParam());
    }
    PowerCutStorage disk;
};

INSTANTIATE_TEST_SUITE_P(Runs, PowerCutImageEditor, ::testing::Values(Run::kWrite, Run::kUndo),
                         runName);

TEST_P(PowerCutImageEditor, CutAtAnyCallIsWholeAfterTheNextScan) { sweepCuts(disk, sweep()); }

TEST_P(PowerCutImageEditor, FailedCallAtAnyStepReportsWhatIsOnTheDisk) {
    sweepFailures(disk, sweep());
}

}  // namespace
}  // namespace power_cut
