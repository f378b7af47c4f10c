// The file's SHA-256 for the information dialog, through the layer's hashing (the platform's
// BCrypt* calls), read in large blocks so that the hash, not the reading, sets the pace.
#include "recording/InfoDlg.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr size_t kBlockBytes = 1 << 20;

struct FileCloser {
    void operator()(std::FILE* p) const { std::fclose(p); }
};

} // namespace

// Returns 64 lowercase hex digits, or an empty string when the file cannot be opened or read,
// hashing fails or progress returns false. Progress is told thousandths.
std::string Sha256OfFile(const std::string& stPath, const CRecordingWork::Progress& progress) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(stPath.c_str(), "rb"));
    if (!file)
        return {};
    std::fseek(file.get(), 0, SEEK_END);
    // The size serves the progress figure alone; the loop below ends on a short read.
    const long long nSize = std::ftell(file.get());
    std::fseek(file.get(), 0, SEEK_SET);

    BCRYPT_ALG_HANDLE hAlgorithm = nullptr;
    if (!BCRYPT_SUCCESS(
            BCryptOpenAlgorithmProvider(&hAlgorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
        return {};
    BCRYPT_HASH_HANDLE hHash = nullptr;
    if (!BCRYPT_SUCCESS(BCryptCreateHash(hAlgorithm, &hHash, nullptr, 0, nullptr, 0, 0))) {
        BCryptCloseAlgorithmProvider(hAlgorithm, 0);
        return {};
    }
    std::vector<unsigned char> block(kBlockBytes);
    long long nDone = 0;
    bool bOk = true;
    for (;;) {
        const size_t n = std::fread(block.data(), 1, block.size(), file.get());
        if (n > 0 && !BCRYPT_SUCCESS(BCryptHashData(hHash, block.data(), ULONG(n), 0))) {
            bOk = false;
            break;
        }
        nDone += static_cast<long long>(n);
        // A short block means the end or a read error, which ferror tells apart. A file of exact
        // blocks ends with a read of 0 bytes.
        if (n < block.size()) {
            bOk = std::ferror(file.get()) == 0;
            break;
        }
        if (!progress(nSize > 0 ? static_cast<int>(nDone * 1000 / nSize) : 0)) {
            bOk = false;
            break;
        }
    }
    unsigned char digest[32] = {};
    // Runs after a failure or a cancel too, so that every way out of the loop passes the two
    // releases below; the earlier result still counts.
    bOk = BCRYPT_SUCCESS(BCryptFinishHash(hHash, digest, sizeof digest, 0)) && bOk;
    BCryptDestroyHash(hHash);
    BCryptCloseAlgorithmProvider(hAlgorithm, 0);
    if (!bOk || !progress(1000))
        return {};
    static const char kHex[] = "0123456789abcdef";
    std::string stHex;
    for (unsigned char b : digest) {
        // High half first: 0x3f becomes "3f".
        stHex += kHex[b >> 4];
        stHex += kHex[b & 15];
    }
    return stHex;
}
