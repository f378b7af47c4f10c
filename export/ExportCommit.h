// How an export's files reach their final names, so that nothing half-written ever stands
// under one: each file is written under a temporary name in the target folder (the final
// name and ".vimbra.part") and flushed; then they are renamed in the order they were added
// (the data first, the sidecar next), SHA256SUMS last, updated from the folder's as it is at
// that moment. A failure before the renames removes every temporary; one during them also
// removes what was already renamed; a killed export leaves only temporaries, which the next
// export into that folder removes. Used by the export commands (export/) on their worker;
// the file operations go through ExportFileSystem so that the tests can fail any of them.
#pragma once

#include "export/ExportText.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ExportFileSystem {
public:
    virtual ~ExportFileSystem() = default;
    // Creates or replaces path with bytes, flushed to the disk; false when not all were written.
    virtual bool WriteFlushed(const std::string& stPath, std::string_view bytes) = 0;
    // The whole of a small file; nothing where there is none or it cannot be read.
    virtual std::optional<std::string> ReadSmall(const std::string& stPath) = 0;
    // Replaces stTo by stFrom, within the folder.
    virtual bool Rename(const std::string& stFrom, const std::string& stTo) = 0;
    virtual bool Remove(const std::string& stPath) = 0;
    // The names in folder that end with suffix.
    virtual std::vector<std::string> NamesEndingWith(const std::string& stFolder,
                                                     const std::string& stSuffix) = 0;
};

// The real one, over the layer's files.
ExportFileSystem& TheExportFileSystem();

class CExportCommit {
public:
    static constexpr const char* kPartSuffix = ".vimbra.part";
    static constexpr const char* kSumsName = "SHA256SUMS";
    static constexpr size_t kMaxSumsBytes = 4 * 1024 * 1024;

    CExportCommit(std::string stFolder, ExportFileSystem& fs = TheExportFileSystem());
    ~CExportCommit(); // an export not committed leaves nothing
    CExportCommit(const CExportCommit&) = delete;
    CExportCommit& operator=(const CExportCommit&) = delete;

    // Removes the temporaries an export killed midway left in the folder.
    void RemoveLeftovers();
    // Where the file of that final name is written first.
    std::string PartPath(const std::string& stName) const;
    std::string FinalPath(const std::string& stName) const;
    // A file written (by the caller, or a decoder library) and flushed at PartPath(name).
    void AddWritten(const std::string& stName, int64_t nSize, const std::string& stSha256);
    // A text written here and flushed at PartPath(name); false when it could not be.
    bool AddText(const std::string& stName, std::string_view text, const std::string& stSha256);

    // Renames everything into place, SHA256SUMS last with a line for each file added (the
    // sidecar's included). On failure nothing of this export stays and pstFailed, when
    // given, names what failed ("writing SHA256SUMS", "renaming clip.zlk").
    bool Commit(std::string* pstFailed = nullptr);
    // Removes every temporary of this export, and the renamed files after a failed commit.
    void Abandon();

    const std::vector<ExportedFile>& Files() const { return m_files; }

private:
    std::string m_stFolder;
    ExportFileSystem& m_fs;
    std::vector<ExportedFile> m_files;
    std::vector<std::string> m_parts;   // temporaries not yet renamed
    std::vector<std::string> m_renamed; // final paths renamed by this commit
    bool m_bCommitted = false;
};
