// The folders of an in-process player test: the decoder libraries are taken from the program
// folder by their plain names, and the working directory is a private temporary folder, so that
// the Settings.dat the window writes when it ends stays with the test.
#pragma once

#include <afx.h>
#include <vp_test.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vimbra::test {

class ProgramFolder {
public:
    ProgramFolder() {
        m_old = std::filesystem::current_path();
        std::string stTemplate =
            (std::filesystem::temp_directory_path() / "vimbra-e2e-XXXXXX").string();
        if (mkdtemp(stTemplate.data()) != nullptr)
            m_private = stTemplate;
        std::filesystem::current_path(m_private);
        VpSetProgramFolder(VIMBRA_BIN);
    }
    ~ProgramFolder() {
        VpSetProgramFolder(nullptr);
        std::error_code ec;
        std::filesystem::current_path(m_old, ec);
        std::filesystem::remove_all(m_private, ec);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

private:
    std::filesystem::path m_old;
    std::filesystem::path m_private;
};

// The program started on a recording named on the command line, quoted as a path with blanks
// needs, in a ProgramFolder: for the window's lifetime, as the real start-up hands it over.
class CommandLineRecording {
public:
    explicit CommandLineRecording(const std::string& stPath)
        : m_stCommandLine("\"" + stPath + "\"") {
        AfxGetApp()->m_lpCmdLine = m_stCommandLine.data();
    }
    ~CommandLineRecording() { AfxGetApp()->m_lpCmdLine = nullptr; }
    CommandLineRecording(const CommandLineRecording&) = delete;
    CommandLineRecording& operator=(const CommandLineRecording&) = delete;

private:
    ProgramFolder m_folder;
    std::string m_stCommandLine;
};

} // namespace vimbra::test
