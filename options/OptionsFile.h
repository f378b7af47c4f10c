// Options.ini on disk (the text: Options.h): read once by the main window's initialisation,
// written whole at each change (CVimbraDlg::SetFolderClock), never written over when it could
// not be read.
#pragma once

#include "afx.h"
#include "options/Options.h"

#include <string>

// The file itself, named by plain name beside Settings.dat: the layer keeps it in the
// program's folder, or in the user's folder for an installed program.
class COptionsFile {
public:
    // How the last Load found the file.
    enum class Found {
        Missing,    // none yet: written at the first change
        Read,       // read (bad lines and values skipped, see the report)
        Unreadable, // not a regular file, not readable, or longer than COptions::kMaxBytes:
                    // nothing read, and never written over, so that nothing in it is lost;
                    // changes hold for this run
    };

    explicit COptionsFile(const char* pszName = kDefaultName);

    void Load();
    Found GetFound() const { return m_found; }
    const OptionsParseReport& GetReport() const { return m_report; }
    const COptions& Get() const { return m_options; }

    // Changes the folder's settings in the file as it is now (another copy of the program may
    // have changed it since) and writes it whole at once (atomically). FALSE
    // when the file was not written: it is unreadable as above, the folder cannot take it,
    // or the text would be longer than the limit. The change holds for this run all the same.
    BOOL SetFolderClock(const std::string& stFolder, const FolderClock& clock);
    // The same for a setting of a section held once (COptions::SetValue).
    BOOL SetValue(const std::string& stSection, const std::string& stKey,
                  const std::string& stValue);

    static constexpr const char* kDefaultName = "Options.ini";

private:
    void Reload();
    BOOL Save();

    CString m_stName;
    COptions m_options;
    Found m_found = Found::Missing;
    OptionsParseReport m_report;
};

// The canonical absolute path of the folder that holds stPath (links and "." and ".."
// resolved), the key of a folder's settings; empty when it cannot be found.
std::string CanonicalFolderOf(const std::string& stPath);
