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
    Info,          // all 25, the media information and the exports (DLL_GetMediaInfo
                   // DLL_ProbeMedia DLL_CheckTiming DLL_ExportPicture DLL_ExportClip)
    Examine,       // those and DLL_ReadPixel DLL_SetDeinterlace (tests/fakes/FakeExamine.cpp)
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

    // What the Info variant's optional entry points report for the file named stName (its
    // last path component; "*" for any other file): "key=value" words, e.g.
    //   scenario.SetMediaInfo("a.zlk", "start=1766240000000 length=60000 fps=25/1");
    //   scenario.SetMediaInfo("b.zlk", "events=gap:10000:1000:250,back:20000:40:499 check_ms=500");
    // The keys are listed in tests/fakes/FakeMediaInfo.cpp. The first line set for a name wins.
    void SetMediaInfo(const std::string& stName, const std::string& stFields) const;

    std::vector<FakeCall> Calls() const { return ReadFakeLog(LogPath()); }
    void ClearCalls() const;

private:
    std::string m_stFolder;
    std::string m_stOldCwd;
    std::optional<std::string> m_stOldLog;
    std::optional<std::string> m_stOldInfo;
};

} // namespace vimbra::test
