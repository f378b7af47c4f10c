// The options file on disk: read once, written whole at each change, never written over when
// it could not be read.
#include "options/OptionsFile.h"

#include <filesystem>
#include <vector>

COptionsFile::COptionsFile(const char* pszName) : m_stName(pszName) {}

void COptionsFile::Load() {
    m_options = COptions{};
    m_report = OptionsParseReport{};
    CFile file;
    CFileException error;
    if (!file.Open(m_stName, CFile::modeRead, &error)) {
        m_found =
            error.m_cause == CFileException::fileNotFound ? Found::Missing : Found::Unreadable;
        if (m_found == Found::Unreadable)
            TRACE("vimbra program: %s cannot be read; it is left as it is\n", m_stName.GetString());
        return;
    }
    // One byte more than the limit tells a file that is too long from one that just fits,
    // whatever its length said when it was opened.
    std::vector<char> bytes(COptions::kMaxBytes + 1);
    size_t nHave = 0;
    while (nHave < bytes.size()) {
        const UINT nRead = file.Read(bytes.data() + nHave, static_cast<UINT>(bytes.size() - nHave));
        if (nRead == 0)
            break;
        nHave += nRead;
    }
    file.Close();
    if (nHave > COptions::kMaxBytes) {
        m_found = Found::Unreadable;
        TRACE("vimbra program: %s is longer than %zu bytes; it is left as it is\n",
              m_stName.GetString(), COptions::kMaxBytes);
        return;
    }
    m_options = COptions::FromText(std::string_view(bytes.data(), nHave), &m_report);
    m_found = Found::Read;
    if (m_report.nBadLines != 0 || m_report.nBadFolders != 0)
        TRACE("vimbra program: %s: %d lines and %d folders not understood, skipped\n",
              m_stName.GetString(), m_report.nBadLines, m_report.nBadFolders);
}

// Another copy of the program may have changed the file since it was read: its changes are
// taken in first, so that neither copy writes over the other's. A file that has become
// unreadable meanwhile keeps what this run knew.
void COptionsFile::Reload() {
    if (m_found == Found::Unreadable)
        return;
    const COptions known = m_options;
    Load();
    if (m_found == Found::Unreadable)
        m_options = known;
}

BOOL COptionsFile::SetFolderClock(const std::string& stFolder, const FolderClock& clock) {
    Reload();
    m_options.SetFolderClock(stFolder, clock);
    return Save();
}

BOOL COptionsFile::SetValue(const std::string& stSection, const std::string& stKey,
                            const std::string& stValue) {
    Reload();
    m_options.SetValue(stSection, stKey, stValue);
    return Save();
}

BOOL COptionsFile::Save() {
    if (m_found == Found::Unreadable)
        return FALSE;
    const std::string text = m_options.ToText();
    if (text.size() > COptions::kMaxBytes)
        return FALSE;
    if (!CFile::WriteWhole(m_stName, text.data(), static_cast<UINT>(text.size())))
        return FALSE;
    m_found = Found::Read;
    return TRUE;
}

std::string CanonicalFolderOf(const std::string& stPath) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path absolute = fs::absolute(fs::path(stPath), ec);
    if (ec)
        return {};
    // The folder as named, not a linked file's target's: the user chose the recording there.
    const fs::path folder = fs::canonical(absolute.parent_path(), ec);
    if (ec)
        return {};
    return folder.string();
}
