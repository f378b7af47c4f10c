/*
 * Writes an export's files as temporaries and renames them at the end, through a small file system
 * interface implemented here over the Win32 and CFile calls. m_parts holds the names still at
 * their temporary path and m_renamed the final paths already taken, so Abandon can tell from the
 * two what to delete. The order of calls is RemoveLeftovers, then AddWritten or AddText for each
 * file, then Commit. Without a successful Commit the destructor calls Abandon.
 */
#include "ExportCommit.h"

#include "afx.h"

#include <algorithm>

namespace {

class LayerFileSystem final : public ExportFileSystem {
public:
    bool WriteFlushed(const std::string& stPath, std::string_view bytes) override {
        CFile file;
        if (!file.Open(stPath.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
            return false;
        bool bOk = true;
        for (size_t at = 0; bOk && at < bytes.size();) {
            // At most 1 MiB a call: 2.5 MiB goes out as 1, 1 and 0.5. Empty input skips the loop
            // and leaves an empty file.
            const UINT n = static_cast<UINT>(std::min<size_t>(bytes.size() - at, 1u << 20));
            bOk = file.Write(bytes.data() + at, n) == n;
            at += n;
        }
        if (bOk)
            file.Flush();
        file.Close();
        if (!bOk)
            CFile::Remove(stPath.c_str());
        return bOk;
    }
    std::optional<std::string> ReadSmall(const std::string& stPath) override {
        CFile file;
        if (!file.Open(stPath.c_str(), CFile::modeRead | CFile::typeBinary))
            return std::nullopt;
        const ULONGLONG nLength = file.GetLength();
        // Checked before the buffer is allocated; a file of exactly 4 MiB is still read.
        if (nLength > CExportCommit::kMaxSumsBytes)
            return std::nullopt;
        std::string text(static_cast<size_t>(nLength), '\0');
        if (file.Read(text.data(), static_cast<UINT>(text.size())) != text.size())
            return std::nullopt;
        return text;
    }
    bool Rename(const std::string& stFrom, const std::string& stTo) override {
        return MoveFileExA(stFrom.c_str(), stTo.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    }
    bool Remove(const std::string& stPath) override { return DeleteFileA(stPath.c_str()) != FALSE; }
    std::vector<std::string> NamesEndingWith(const std::string& stFolder,
                                             const std::string& stSuffix) override {
        std::vector<std::string> names;
        WIN32_FIND_DATAA data{};
        const std::string stPattern = stFolder + "/*" + stSuffix;
        HANDLE h = FindFirstFileA(stPattern.c_str(), &data);
        if (h == INVALID_HANDLE_VALUE)
            return names;
        do {
            const std::string stName = data.cFileName;
            // The pattern's "*" also matches nothing, so a file named just like the suffix is
            // dropped here.
            if (stName.size() > stSuffix.size() && stName.ends_with(stSuffix))
                names.push_back(stName);
        } while (FindNextFileA(h, &data));
        FindClose(h);
        return names;
    }
};

} // namespace

ExportFileSystem& TheExportFileSystem() {
    static LayerFileSystem fs;
    return fs;
}

CExportCommit::CExportCommit(std::string stFolder, ExportFileSystem& fs)
    : m_stFolder(std::move(stFolder)), m_fs(fs) {
    // "/clips//" becomes "/clips", while a lone "/" is kept.
    while (m_stFolder.size() > 1 && m_stFolder.back() == '/')
        m_stFolder.pop_back();
}

CExportCommit::~CExportCommit() {
    if (!m_bCommitted)
        Abandon();
}

// Matches by suffix alone and would take this export's own temporaries too, so it must run before
// the first of them is written.
void CExportCommit::RemoveLeftovers() {
    for (const std::string& stName : m_fs.NamesEndingWith(m_stFolder, kPartSuffix))
        m_fs.Remove(m_stFolder + "/" + stName);
}

std::string CExportCommit::PartPath(const std::string& stName) const {
    return FinalPath(stName) + kPartSuffix;
}

std::string CExportCommit::FinalPath(const std::string& stName) const {
    return m_stFolder + "/" + stName;
}

// m_files feeds the SHA256SUMS lines, m_parts the renames and the cleanup. The order of the calls
// is the order of the renames.
void CExportCommit::AddWritten(const std::string& stName, int64_t nSize,
                               const std::string& stSha256) {
    m_files.push_back({stName, nSize, stSha256});
    m_parts.push_back(stName);
}

bool CExportCommit::AddText(const std::string& stName, std::string_view text,
                            const std::string& stSha256) {
    m_parts.push_back(stName); // removed with the rest even when half-written
    if (!m_fs.WriteFlushed(PartPath(stName), text))
        return false;
    m_files.push_back({stName, static_cast<int64_t>(text.size()), stSha256});
    return true;
}

bool CExportCommit::Commit(std::string* pstFailed) {
    auto fail = [&](const std::string& stWhat) {
        if (pstFailed)
            *pstFailed = stWhat;
        Abandon();
        return false;
    };
    // SHA256SUMS as the folder has it now, with this export's lines, written before any
    // rename, so that a failure to write it costs nothing under a final name.
    const std::string stSumsPath = FinalPath(kSumsName);
    const std::optional<std::string> existing = m_fs.ReadSmall(stSumsPath);
    const std::string stSums = UpdateSha256Sums(existing ? *existing : std::string(), m_files);
    // Added last, so it is renamed last, and before the write, so a failed write is cleaned up as
    // well.
    m_parts.push_back(kSumsName);
    if (!m_fs.WriteFlushed(PartPath(kSumsName), stSums))
        return fail(std::string("writing ") + kSumsName);
    while (!m_parts.empty()) {
        // A copy, because the erase below destroys the element while the name is still needed.
        const std::string stName = m_parts.front();
        if (!m_fs.Rename(PartPath(stName), FinalPath(stName)))
            return fail("renaming " + stName);
        // Moved from one list to the other right after its rename. If clip.txt fails after
        // clip.zlk, Abandon removes the temporaries of clip.txt and SHA256SUMS and the final
        // clip.zlk.
        m_parts.erase(m_parts.begin());
        m_renamed.push_back(FinalPath(stName));
    }
    m_bCommitted = true;
    // Forgotten, so that a later call to Abandon does not delete the committed files.
    m_renamed.clear();
    return true;
}

void CExportCommit::Abandon() {
    for (const std::string& stName : m_parts)
        m_fs.Remove(PartPath(stName));
    m_parts.clear();
    for (const std::string& stPath : m_renamed)
        m_fs.Remove(stPath);
    m_renamed.clear();
}
