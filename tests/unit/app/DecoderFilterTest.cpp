// The open-dialog filter built from the loaded libraries: exact bytes, embedded NULs and
// length included, for each combination the table allows.
#include "decoder/DecoderLibrary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct FilterCase {
    const char* pszName;
    std::vector<const char*> extensions;
    std::string stExpected; // the counted bytes; the string's own NUL follows
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.pszName;
}

class DecoderFilter : public testing::TestWithParam<FilterCase> {};

TEST_P(DecoderFilter, ListsEachLoadedLibraryInOrder) {
    const FilterCase& c = GetParam();
    std::vector<std::unique_ptr<DecoderLibrary>> libs;
    CPtrArray decoders;
    for (const char* pszExt : c.extensions) {
        libs.push_back(std::make_unique<DecoderLibrary>());
        libs.back()->stExtension = pszExt;
        decoders.Add(libs.back().get());
    }

    const CString stFilter = BuildDecoderFilter(decoders);

    ASSERT_EQ(stFilter.GetLength(), static_cast<int>(c.stExpected.size()));
    EXPECT_EQ(stFilter.str(), c.stExpected);
    // A file dialog reads the filter up to a double NUL.
    const LPCSTR psz = stFilter;
    EXPECT_EQ(psz[stFilter.GetLength() - 1], '\0');
    EXPECT_EQ(psz[stFilter.GetLength()], '\0');
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Table, DecoderFilter,
    testing::Values(
        FilterCase{"Both", {"mpg", "zlk"}, "Media files (*.mpg, *.zlk)\0*.mpg;*.zlk\0"s},
        FilterCase{"OnlyZelkor", {"zlk"}, "Media files (*.zlk)\0*.zlk\0"s},
        FilterCase{"OnlyTarnwell", {"mpg"}, "Media files (*.mpg)\0*.mpg\0"s},
        FilterCase{"None", {}, "Media files ()\0"s}),
    [](const testing::TestParamInfo<FilterCase>& info) { return info.param.pszName; });

} // namespace
