// Test main shared by every test executable: the tests must never touch the
// real user's folders, so HOME and the XDG folders point at a fresh temporary
// folder before any test runs.
#include "TestHome.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    TestHomeInstall();
    const int rc = RUN_ALL_TESTS();
    TestHomeRemove();
    return rc;
}
