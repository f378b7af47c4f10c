/*
 * Computes SHA-256 of text in memory with the Windows CNG functions, and remembers the hashes of
 * files so that large recordings are not read again. Known and Get both take the file's current
 * size and modification time through Stamp, then compare them with the kept entry under m_mutex.
 * On a miss, Get runs the caller's hasher and stores the result if a second stamp equals the
 * first.
 */
#include "export/SourceHash.h"

#include "afx.h"

#include <filesystem>

std::string Sha256OfText(std::string_view text) {
    BCRYPT_ALG_HANDLE hAlgorithm = nullptr;
    if (!BCRYPT_SUCCESS(
            BCryptOpenAlgorithmProvider(&hAlgorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
        return {};
    BCRYPT_HASH_HANDLE hHash = nullptr;
    unsigned char digest[32] = {};
    bool bOk = BCRYPT_SUCCESS(BCryptCreateHash(hAlgorithm, &hHash, nullptr, 0, nullptr, 0, 0));
    if (bOk) {
        bOk = BCRYPT_SUCCESS(
                  BCryptHashData(hHash, reinterpret_cast<PUCHAR>(const_cast<char*>(text.data())),
                                 static_cast<ULONG>(text.size()), 0)) &&
              BCRYPT_SUCCESS(BCryptFinishHash(hHash, digest, sizeof digest, 0));
        BCryptDestroyHash(hHash);
    }
    BCryptCloseAlgorithmProvider(hAlgorithm, 0);
    if (!bOk)
        return {};
    static const char kHex[] = "0123456789abcdef";
    std::string stHex;
    for (unsigned char b : digest) {
        // High half first: the byte 0xA7 becomes "a7".
        stHex += kHex[b >> 4];
        stHex += kHex[b & 15];
    }
    return stHex;
}

bool CSourceHashes::Stamp(const std::string& stPath, Entry& entry) {
    std::error_code ec;
    const auto nSize = std::filesystem::file_size(stPath, ec);
    if (ec)
        return false;
    const auto modified = std::filesystem::last_write_time(stPath, ec);
    if (ec)
        return false;
    entry.nSize = static_cast<long long>(nSize);
    // Raw clock ticks, good for comparing two stamps of a file, not for showing as a date.
    entry.nModified = static_cast<long long>(modified.time_since_epoch().count());
    return true;
}

bool CSourceHashes::Known(const std::string& stPath) {
    Entry now;
    if (!Stamp(stPath, now))
        return false;
    std::lock_guard lock(m_mutex);
    const auto found = m_hashes.find(stPath);
    return found != m_hashes.end() && found->second.nSize == now.nSize &&
           found->second.nModified == now.nModified;
}

std::string CSourceHashes::Get(const std::string& stPath, const CRecordingWork::Progress& progress,
                               const CRecordingWork::Hasher& hasher) {
    Entry now;
    if (!Stamp(stPath, now))
        return {};
    {
        // The lock ends with this block, before the hasher runs, so a long read does not hold up
        // other threads. Two threads missing on the same path may therefore both hash it.
        std::lock_guard lock(m_mutex);
        const auto found = m_hashes.find(stPath);
        if (found != m_hashes.end() && found->second.nSize == now.nSize &&
            found->second.nModified == now.nModified)
            return found->second.stSha256;
    }
    now.stSha256 = hasher(stPath, progress);
    // Kept only when the file did not change while it was read.
    Entry after;
    // A hash whose stamp changed meanwhile is still returned, just not kept. An empty one, from a
    // failure or a cancel, is not kept either, so the next Get tries again.
    if (!now.stSha256.empty() && Stamp(stPath, after) && after.nSize == now.nSize &&
        after.nModified == now.nModified) {
        std::lock_guard lock(m_mutex);
        m_hashes[stPath] = now;
    }
    return now.stSha256;
}
