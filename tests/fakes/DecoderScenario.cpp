/*
 * Builds a temporary program folder with the chosen fake decoder libraries and points the process
 * at it until the scenario is destroyed. The constructor copies the libraries in, then switches
 * the working directory, the program folder and two environment variables; the destructor puts the
 * directory and variables back, clears the program folder and deletes the files. The fakes find
 * their log and their media information through those variables, so tests talk to them through
 * files. All of this state belongs to the whole process, so scenarios may nest but not overlap
 * otherwise.
 */
#include "DecoderScenario.h"

#include "DecoderOptional.h"
#include "vp_test.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace vimbra::test {

// Garbage has no built library and gives an empty path, so PlaceLibrary must deal with it before
// calling this.
std::string FakeLibraryPath(FakeVariant variant) {
    const std::string stDir = VIMBRA_FAKES_DIR;
    switch (variant) {
    case FakeVariant::All:
        return stDir + "/libfake_decoder_all.so";
    case FakeVariant::Info:
        return stDir + "/libfake_decoder_info.so";
    case FakeVariant::Examine:
        return stDir + "/libfake_decoder_examine.so";
    case FakeVariant::Some:
        return stDir + "/libfake_decoder_some.so";
    case FakeVariant::None:
        return stDir + "/libfake_decoder_none.so";
    case FakeVariant::FileOpenFails:
        return stDir + "/libfake_decoder_fileopen_fails.so";
    case FakeVariant::NoLength:
        return stDir + "/libfake_decoder_nolength.so";
    case FakeVariant::Garbage:
        break;
    }
    return {};
}

std::vector<std::string> FakeExports(FakeVariant variant) {
    std::vector<std::string> all;
// The entry-point list macro applies this to each name, so the expected names follow the program's
// own list and order.
#define VIMBRA_FAKE_NAME(name) all.push_back(#name);
    DECODER_ENTRY_POINTS(VIMBRA_FAKE_NAME)
    const std::vector<std::string> info = {"DLL_GetMediaInfo", "DLL_ProbeMedia", "DLL_CheckTiming",
                                           "DLL_ExportPicture", "DLL_ExportClip"};
    switch (variant) {
    case FakeVariant::Info:
        all.insert(all.end(), info.begin(), info.end());
        return all;
    case FakeVariant::Examine:
        all.insert(all.end(), info.begin(), info.end());
        all.push_back("DLL_ReadPixel");
        all.push_back("DLL_SetDeinterlace");
        return all;
    case FakeVariant::All:
    case FakeVariant::FileOpenFails:
        return all;
    case FakeVariant::Some:
        return {"FileOpen",
                "FileClose",
                "Play",
                "Stop",
                "DLL_SetPlayedFileTime",
                "DLL_GetPlayedFileTime",
                "DLL_GetFileLengthSec",
                "DLL_Refresh_Rec"};
    case FakeVariant::NoLength:
        // The name must be in the list: erasing at end() is undefined.
        all.erase(std::find(all.begin(), all.end(), "DLL_GetFileLengthSec"));
        return all;
    case FakeVariant::None:
    case FakeVariant::Garbage:
        break;
    }
    // None and Garbage both export nothing, but None still loads.
    return {};
#undef VIMBRA_FAKE_NAME
}

namespace {

// copy_file throws if the target exists, which a fresh folder rules out.
void PlaceLibrary(const std::string& stFolder, const char* pszName, FakeVariant variant) {
    const fs::path target = fs::path(stFolder) / pszName;
    if (variant == FakeVariant::Garbage) {
        std::ofstream(target) << "this is not a shared library\n";
        return;
    }
    fs::copy_file(FakeLibraryPath(variant), target);
}

} // namespace

DecoderScenario::DecoderScenario(std::optional<FakeVariant> tarnwell,
                                 std::optional<FakeVariant> zelkor) {
    std::string stTemplate = (fs::temp_directory_path() / "vimbra-scenario-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs the string's own buffer. A failure
    // throws before any process state has changed.
    if (mkdtemp(stTemplate.data()) == nullptr)
        throw std::runtime_error("cannot create a scenario folder");
    m_stFolder = stTemplate;
    if (tarnwell)
        PlaceLibrary(m_stFolder, "Tarnwell.so", *tarnwell);
    if (zelkor)
        PlaceLibrary(m_stFolder, "zelkor.so", *zelkor);

    // Taken before the switch, since the destructor has to return there.
    m_stOldCwd = fs::current_path().string();
    fs::current_path(m_stFolder);
    VpSetProgramFolder(m_stFolder.c_str());
    // Copied into a string because setenv may invalidate the pointer getenv gave. An unset
    // variable stays nullopt and is unset again later.
    if (const char* psz = std::getenv("VIMBRA_FAKE_LOG"))
        m_stOldLog = psz;
    setenv("VIMBRA_FAKE_LOG", LogPath().c_str(), 1);
    if (const char* psz = std::getenv("VIMBRA_FAKE_INFO"))
        m_stOldInfo = psz;
    // The file itself appears only with the first SetMediaInfo.
    setenv("VIMBRA_FAKE_INFO", Path("media.info").c_str(), 1);
}

DecoderScenario::~DecoderScenario() {
    std::error_code ec;
    VpSetProgramFolder(nullptr);
    // The process leaves the folder before it is deleted. The error_code overloads keep a file
    // system failure from throwing out of a destructor.
    fs::current_path(m_stOldCwd, ec);
    if (m_stOldLog)
        setenv("VIMBRA_FAKE_LOG", m_stOldLog->c_str(), 1);
    else
        unsetenv("VIMBRA_FAKE_LOG");
    if (m_stOldInfo)
        setenv("VIMBRA_FAKE_INFO", m_stOldInfo->c_str(), 1);
    else
        unsetenv("VIMBRA_FAKE_INFO");
    // A library loaded from here stays mapped; removing its file does not disturb that.
    fs::remove_all(m_stFolder, ec);
}

// A second call with the same name replaces the file; zero bytes gives an empty one.
std::string DecoderScenario::MakeFile(const std::string& stName, size_t nBytes) const {
    const std::string stPath = Path(stName);
    std::ofstream(stPath, std::ios::binary) << std::string(nBytes, '\x47');
    return stPath;
}

// Appends, so lines for several files add up. The temporary stream closes at the end of the
// statement, so a library can read the line at once.
void DecoderScenario::SetMediaInfo(const std::string& stName, const std::string& stFields) const {
    std::ofstream(Path("media.info"), std::ios::app) << stName << ' ' << stFields << '\n';
}

// A log not yet written is no error here. The fakes open it anew for each call, so the next call
// recreates it.
void DecoderScenario::ClearCalls() const {
    std::error_code ec;
    fs::remove(LogPath(), ec);
}

} // namespace vimbra::test
