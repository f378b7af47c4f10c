// Binding a loaded library's entry points by name: every exported name lands in its own
// pointer (checked by calling it and reading the fake's log), every missing one is null.
#include "DecoderScenario.h"
#include "decoder/DecoderLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using vimbra::test::DecoderScenario;
using vimbra::test::FakeExports;
using vimbra::test::FakeVariant;

namespace {

int32_t StaleEntry(void*) {
    return 0;
}

// The record's pointers by name, in binding order.
std::vector<std::pair<std::string, DecoderEntryPoint>> Pointers(const DecoderLibrary& lib) {
    return {
#define VIMBRA_POINTER(name) {#name, lib.name},
        DECODER_ENTRY_POINTS(VIMBRA_POINTER)
#undef VIMBRA_POINTER
    };
}

} // namespace

namespace vimbra::test {
void PrintTo(FakeVariant variant, std::ostream* os) {
    *os << static_cast<int>(variant);
}
} // namespace vimbra::test

namespace {

class BindEntryPointsTest : public testing::TestWithParam<FakeVariant> {};

TEST_P(BindEntryPointsTest, BindsExactlyTheExportedNamesEachToItself) {
    DecoderScenario scenario(GetParam(), std::nullopt);
    DecoderLibrary lib;
    lib.stExtension = "mpg";
    lib.hModule = LoadLibraryA("Tarnwell.dll");
    ASSERT_NE(lib.hModule, nullptr);
    // Leftovers from an earlier binding must not survive.
    lib.DLL_Zoom = &StaleEntry;

    BindEntryPoints(lib);

    EXPECT_EQ(lib.stExtension, "mpg");
    const std::vector<std::string> exports = FakeExports(GetParam());
    std::vector<std::string> called;
    for (const auto& [stName, pEntry] : Pointers(lib)) {
        const bool bExported = std::find(exports.begin(), exports.end(), stName) != exports.end();
        EXPECT_EQ(pEntry != nullptr, bExported) << stName;
        if (pEntry != nullptr) {
            // Zeroed and big enough for every block: null path, null handles, empty path.
            alignas(8) unsigned char abBlock[sizeof(CaptureBitmapBlock)] = {};
            pEntry(abBlock);
            called.push_back(stName);
        }
    }
    // Each pointer reached the function of its own name: the log holds the names in the
    // order they were called.
    EXPECT_EQ(vimbra::test::FakeCallNames(scenario.Calls()), called);
}

INSTANTIATE_TEST_SUITE_P(Variants, BindEntryPointsTest,
                         testing::Values(FakeVariant::All, FakeVariant::Some, FakeVariant::None),
                         [](const testing::TestParamInfo<FakeVariant>& info) {
                             switch (info.param) {
                             case FakeVariant::All:
                                 return "AllExports";
                             case FakeVariant::Some:
                                 return "SomeExports";
                             default:
                                 return "NoExports";
                             }
                         });

} // namespace
