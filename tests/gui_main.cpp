// Runs the GUI tests inside the program's own application object.

#include <gtest/gtest.h>

#include "TApplication.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    gui::TApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
