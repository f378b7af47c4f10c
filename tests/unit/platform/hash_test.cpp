// SHA-256 through the platform's hashing calls: digests against sha256sum's of the same bytes
// however they are fed, the calls' errors, and hashing on several threads at once.
#include "testutil.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace vptest;

namespace {
// Checks the platform's SHA-256 calls against two references: the sha256sum tool run on the same
// bytes, and a known digest of "abc". Generated bytes go both through the hashing calls, split
// into chosen pieces, and through a temporary file to the tool, and the two hex strings are
// compared. Another test walks one algorithm handle and its hashes through their whole life, so
// its steps depend on their order. The last one hashes shared read-only data on four threads, each
// with its own handles.
std::string hex(const std::vector<UCHAR>& d) {
    std::string s;
    char b[3];
    for (UCHAR c : d) {
        snprintf(b, sizeof b, "%02x", c);
        s += b;
    }
    return s;
}

// The digest of the bytes fed in pieces of the given sizes, cycled; "" on any failure.
std::string digest(const std::vector<UCHAR>& data, const std::vector<size_t>& pieces) {
    BCRYPT_ALG_HANDLE alg = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != STATUS_SUCCESS)
        return "";
    DWORD length = 0;
    ULONG got = 0;
    std::vector<UCHAR> out;
    // The && chain stops at the first failure, so hash stays null if the length query fails, and
    // the feeding loop and the finish are then skipped.
    bool ok = BCryptGetProperty(alg, BCRYPT_HASH_LENGTH, (PUCHAR)&length, sizeof length, &got, 0) ==
                  STATUS_SUCCESS &&
              BCryptCreateHash(alg, &hash, nullptr, 0, nullptr, 0, 0) == STATUS_SUCCESS;
    for (size_t at = 0, i = 0; ok && at < data.size(); ++i) {
        // The last piece is cut to what is left: 129 bytes with {64, 1} go in as 64, 1 and 64.
        // Pieces must hold no zero, which could stall the loop, and may not be empty unless data
        // is.
        size_t n = std::min(pieces[i % pieces.size()], data.size() - at);
        ok = BCryptHashData(hash, const_cast<PUCHAR>(data.data() + at), (ULONG)n, 0) ==
             STATUS_SUCCESS;
        at += n;
    }
    out.resize(length);
    ok = ok && BCryptFinishHash(hash, out.data(), length, 0) == STATUS_SUCCESS;
    BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(alg, 0);
    return ok ? hex(out) : "";
}

std::vector<UCHAR> pattern(size_t n, unsigned seed) {
    std::vector<UCHAR> v(n);
    for (size_t i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps, so a seed gives the same bytes on each run. The byte is taken
        // from bit 16 up because the low bits of such a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        v[i] = (UCHAR)(seed >> 16);
    }
    return v;
}

// What sha256sum says of the bytes, written to a file of their own.
std::string sha256sum(const std::vector<UCHAR>& data) {
    char path[] = "/tmp/vp-hash-XXXXXX";
    // mkstemp writes the chosen name over the X's, so path has to be a writable array.
    int fd = mkstemp(path);
    if (fd < 0)
        return "no temporary file";
    if (!data.empty() && write(fd, data.data(), data.size()) != (ssize_t)data.size())
        return "short write";
    close(fd);
    int status = -1;
    std::string out = runCommand(std::string("sha256sum ") + path, &status);
    unlink(path);
    // The tool prints 64 hex digits, two for each of 32 bytes, then the file name. The failure
    // texts differ from digest's "", so failures on both sides cannot pass as equal.
    return status == 0 ? out.substr(0, 64) : "sha256sum failed";
}
} // namespace

TEST(Hash, Sha256AsSha256sumHasItHoweverTheBytesAreFed) {
    // SHA-256 works on 64-byte blocks, so the sizes and pieces fall just before, on and across
    // block edges.
    struct Case {
        const char* what;
        size_t size;
        std::vector<size_t> pieces;
    } cases[] = {
        {"nothing", 0, {1}},
        {"one byte", 1, {1}},
        {"a block less one, one byte a call", 63, {1}},
        {"two blocks and one", 129, {64, 1}},
        {"uneven pieces across blocks", 100000, {1, 63, 65, 4096, 7}},
        {"4 MiB whole", 4u << 20, {4u << 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto data = pattern(c.size, (unsigned)c.size);
        EXPECT_EQ(digest(data, c.pieces), sha256sum(data));
    }
}

TEST(Hash, PropertiesAndErrors) {
    BCRYPT_ALG_HANDLE alg = nullptr;
    EXPECT_EQ(BCryptOpenAlgorithmProvider(&alg, u"MD5", nullptr, 0), STATUS_NOT_FOUND);
    EXPECT_EQ(alg, nullptr);
    ASSERT_EQ(BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, 0),
              STATUS_SUCCESS);

    // The size alone, a buffer too small, the object length a caller would allocate.
    ULONG got = 0;
    // Starts non-zero so that the object length of 0 expected below must have been written by the
    // call.
    DWORD value = 7;
    EXPECT_EQ(BCryptGetProperty(alg, BCRYPT_HASH_LENGTH, nullptr, 0, &got, 0), STATUS_SUCCESS);
    EXPECT_EQ(got, sizeof(DWORD));
    EXPECT_EQ(BCryptGetProperty(alg, BCRYPT_HASH_LENGTH, (PUCHAR)&value, 2, &got, 0),
              STATUS_BUFFER_TOO_SMALL);
    EXPECT_EQ(BCryptGetProperty(alg, BCRYPT_OBJECT_LENGTH, (PUCHAR)&value, sizeof value, &got, 0),
              STATUS_SUCCESS);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(BCryptGetProperty(alg, u"KeyLength", (PUCHAR)&value, sizeof value, &got, 0),
              STATUS_NOT_SUPPORTED);

    BCRYPT_HASH_HANDLE hash = nullptr;
    // A secret asks for a keyed hash, which is refused even when its bytes are all zero.
    UCHAR secret[4] = {};
    EXPECT_EQ(BCryptCreateHash(alg, &hash, nullptr, 0, secret, sizeof secret, 0),
              STATUS_NOT_SUPPORTED);
    ASSERT_EQ(BCryptCreateHash(alg, &hash, nullptr, 0, nullptr, 0, 0), STATUS_SUCCESS);
    EXPECT_EQ(BCryptGetProperty(hash, BCRYPT_HASH_LENGTH, (PUCHAR)&value, sizeof value, &got, 0),
              STATUS_SUCCESS);
    EXPECT_EQ(value, 32u);
    std::vector<UCHAR> out(32);
    // One byte short of the digest. The refusal must leave the hash usable, as the same handle
    // goes on to give the right digest.
    EXPECT_EQ(BCryptFinishHash(hash, out.data(), 31, 0), STATUS_INVALID_PARAMETER);
    UCHAR abc[] = {'a', 'b', 'c'};
    ASSERT_EQ(BCryptHashData(hash, abc, 3, 0), STATUS_SUCCESS);
    ASSERT_EQ(BCryptFinishHash(hash, out.data(), 32, 0), STATUS_SUCCESS);
    EXPECT_EQ(hex(out), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Finished and not reusable: it takes nothing more.
    EXPECT_EQ(BCryptHashData(hash, abc, 3, 0), STATUS_INVALID_HANDLE);
    EXPECT_EQ(BCryptFinishHash(hash, out.data(), 32, 0), STATUS_INVALID_HANDLE);
    EXPECT_EQ(BCryptDestroyHash(hash), STATUS_SUCCESS);

    // A reusable hash starts afresh after each finish.
    ASSERT_EQ(BCryptCreateHash(alg, &hash, nullptr, 0, nullptr, 0, BCRYPT_HASH_REUSABLE_FLAG),
              STATUS_SUCCESS);
    // State left over from the first round would change the second digest.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(BCryptHashData(hash, abc, 3, 0), STATUS_SUCCESS);
        ASSERT_EQ(BCryptFinishHash(hash, out.data(), 32, 0), STATUS_SUCCESS);
        EXPECT_EQ(hex(out), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    }
    EXPECT_EQ(BCryptDestroyHash(hash), STATUS_SUCCESS);

    // Stale and crossed handles fail cleanly.
    EXPECT_EQ(BCryptHashData(hash, abc, 3, 0), STATUS_INVALID_HANDLE);
    EXPECT_EQ(BCryptDestroyHash(hash), STATUS_INVALID_HANDLE);
    // An algorithm handle is not accepted as a hash, and the attempt must not close it: the close
    // that follows still succeeds.
    EXPECT_EQ(BCryptDestroyHash(alg), STATUS_INVALID_HANDLE);
    EXPECT_EQ(BCryptCloseAlgorithmProvider(alg, 0), STATUS_SUCCESS);
    EXPECT_EQ(BCryptCloseAlgorithmProvider(alg, 0), STATUS_INVALID_HANDLE);
    // hash still holds the destroyed handle's value here, so the null expected next shows that a
    // failed create clears it.
    EXPECT_EQ(BCryptCreateHash(alg, &hash, nullptr, 0, nullptr, 0, 0), STATUS_INVALID_HANDLE);
    EXPECT_EQ(hash, nullptr);
}

// Each thread its own hash, all at once, as the information dialog's worker and an export may.
TEST(Hash, OnSeveralThreadsAtOnce) {
    const auto data = pattern(3u << 20, 5);
    const std::string expected = sha256sum(data);
    // Sized before the threads start, so each writes its own element and nothing reallocates. The
    // piece sizes differ too, 65536 to 65539, and the results are read only after the joins.
    std::vector<std::string> got(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] { got[i] = digest(data, {65536 + i}); });
    for (auto& t : threads)
        t.join();
    for (const std::string& g : got)
        EXPECT_EQ(g, expected);
}
