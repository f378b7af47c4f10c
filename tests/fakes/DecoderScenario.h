// A scenario folder for tests that load decoder libraries: a fresh temporary folder that
// holds chosen fake variants under the plug-ins' names (Tarnwell.so, zelkor.so), made the
// working directory and the folder bare library names are loaded from (VpSetProgramFolder)
// for the scenario's lifetime, with VIMBRA_FAKE_LOG pointing into it.
#pragma once

#include "FakeLog.h"

#include <optional>
#include <string>
#include <vector>

namespace vimbra::test {

enum class FakeVariant {
    All,           // all 25 entry points
    Some,          // FileOpen FileClose Play Stop DLL_GetFileLengthSec DLL_GetPlayedFileTime
                   // DLL_SetPlayedFileTime DLL_Refresh_Rec
    None,          // a library that exports none of them
    FileOpenFails, // all 25, FileOpen returning DECODER_ERR_FORMAT
    NoLength,      // all but DLL_GetFileLengthSec
    Garbage,       // a file that is no shared library at all: loading it fails
};

// Where a variant's library was built (build/testbin/fakes); empty for Garbage.
std::string FakeLibraryPath(FakeVariant variant);

// The names the variant exports, in binding order.
std::vector<std::string> FakeExports(FakeVariant variant);

class DecoderScenario {
public:
    // std::nullopt leaves that library out of the folder.
    DecoderScenario(std::optional<FakeVariant> tarnwell, std::optional<FakeVariant> zelkor);
    ~DecoderScenario();
    DecoderScenario(const DecoderScenario&) = delete;
    DecoderScenario& operator=(const DecoderScenario&) = delete;

    const std::string& Folder() const { return m_stFolder; }
    std::string Path(const std::string& stName) const { return m_stFolder + "/" + stName; }
    std::string LogPath() const { return Path("calls.log"); }

    // Creates a file of the given size in the folder (a "recording" for the fakes).
    std::string MakeFile(const std::string& stName, size_t nBytes = 16) const;

    std::vector<FakeCall> Calls() const { return ReadFakeLog(LogPath()); }
    void ClearCalls() const;

private:
    std::string m_stFolder;
    std::string m_stOldCwd;
    std::optional<std::string> m_stOldLog;
};

} // namespace vimbra::test
