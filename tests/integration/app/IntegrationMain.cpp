// The UI thread is the test's main thread; the backend starts before any test runs.
#include <vp_test.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    VpInitialize(argc, argv);
    return RUN_ALL_TESTS();
}
