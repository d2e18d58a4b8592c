// Test main shared by every test executable: the tests must never touch the
// real user's folders, so HOME and the XDG folders point at a fresh temporary
// folder before any test runs.
#include "TestHome.h"

#include <gtest/gtest.h>

// Under LeakSanitizer: JUCE's bundled lilv drops what it loaded before when
// its LV2 host scans the folders again (the hosting tests load a bundle per
// test); only those two places are left out of the leak report.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:lilv_world_set_option\n"
           "leak:lilv_world_load_plugin_classes\n";
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    TestHomeInstall();
    const int rc = RUN_ALL_TESTS();
    TestHomeRemove();
    return rc;
}
