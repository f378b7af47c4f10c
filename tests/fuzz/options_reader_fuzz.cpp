// The options file's reader on any bytes: it never fails, and what it read, written and read
// again, is the same and reads without a bad line.
#include "options/Options.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    const std::string_view text(reinterpret_cast<const char*>(pData), nSize);
    const COptions options = COptions::FromText(text);
    const std::string written = options.ToText();
    OptionsParseReport report;
    const COptions again = COptions::FromText(written, &report);
    if (!(again == options) || report.nBadLines != 0 || report.nBadFolders != 0)
        std::abort();
    return 0;
}
