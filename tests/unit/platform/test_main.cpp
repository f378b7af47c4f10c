/*
 * GoogleTest takes its own flags out of argv before VpInitialize gets it.
 */
#include <gtest/gtest.h>
#include <vp_test.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    VpInitialize(argc, argv);
    return RUN_ALL_TESTS();
}
