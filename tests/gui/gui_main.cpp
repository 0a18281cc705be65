// Runs the GUI tests inside the program's own application object, in a home folder of their
// own.

#include <gtest/gtest.h>

#include "application/TApplication.h"
#include "support/temporary_home.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    const fixtures::TemporaryHome home;
    gui::TApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
