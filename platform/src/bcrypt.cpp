// The platform's hashing calls over libcrypto's EVP digests, which pick the processor's SHA
// instructions where there are. Algorithm providers and hash objects are handle-table entries,
// so that a stale or wrong handle fails with STATUS_INVALID_HANDLE instead of reaching freed
// memory.
#include "handles.h"

#include "winapi.h"

#include <openssl/evp.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

namespace vp {
namespace {

// Computes SHA-256 digests, without keys, behind handles. A provider handle is opened first and
// serves to create hash handles; data then goes into a hash in any number of pieces, and finishing
// it writes the 32 bytes. Every call that takes a handle looks it up by its kind before anything
// else is done with the object. Hash keeps no pointer to its Algorithm, which is only checked at
// creation.
constexpr ULONG kDigestLength = 32;

struct Algorithm : Object {
    Algorithm() : Object(Kind::HashAlgorithm) {}
};

struct Hash : Object {
    Hash() : Object(Kind::Hash) {}
    // The context belongs to this object alone. EVP_MD_CTX_free accepts null, so a Hash whose
    // context could not be allocated is destroyed the same way.
    ~Hash() override { EVP_MD_CTX_free(ctx); }
    std::mutex m; // a caller's misuse from two threads at once stays harmless
    EVP_MD_CTX* ctx = nullptr;
    bool reusable = false;
    // Set under m once a hash that is not reusable has given its digest. From then on more data or
    // a second finish gets STATUS_INVALID_HANDLE, though the handle stays in the table until
    // BCryptDestroyHash.
    bool finished = false;
};

bool sameText(LPCWSTR a, std::u16string_view b) {
    return a && std::u16string_view(a) == b;
}

// A DWORD property, as the platform writes it: native byte order, 4 bytes.
NTSTATUS dwordProperty(DWORD value, PUCHAR out, ULONG size, ULONG* result) {
    if (!result)
        return STATUS_INVALID_PARAMETER;
    *result = sizeof value;
    // A null buffer asks for the size alone: *result is already 4 here. It is also set when the
    // buffer proves too small, so the caller learns what to allocate.
    if (!out)
        return STATUS_SUCCESS;
    if (size < sizeof value)
        return STATUS_BUFFER_TOO_SMALL;
    memcpy(out, &value, sizeof value);
    return STATUS_SUCCESS;
}

} // namespace
} // namespace vp

using namespace vp;

VP_API NTSTATUS BCryptOpenAlgorithmProvider(BCRYPT_ALG_HANDLE* phAlgorithm, LPCWSTR pszAlgId,
                                            LPCWSTR pszImplementation, ULONG dwFlags) {
    if (!phAlgorithm || !pszAlgId)
        return STATUS_INVALID_PARAMETER;
    *phAlgorithm = nullptr;
    if (!sameText(pszAlgId, BCRYPT_SHA256_ALGORITHM))
        return STATUS_NOT_FOUND;
    // Neither a named implementation nor flags are accepted; *phAlgorithm is already null by now,
    // so a refused call leaves no old handle behind.
    if (pszImplementation || dwFlags)
        return STATUS_NOT_SUPPORTED;
    *phAlgorithm = handles().add(std::make_shared<Algorithm>());
    return *phAlgorithm ? STATUS_SUCCESS : STATUS_NO_MEMORY;
}

VP_API NTSTATUS BCryptCloseAlgorithmProvider(BCRYPT_ALG_HANDLE hAlgorithm, ULONG) {
    // The lookup by kind comes first so that a hash handle passed here is refused rather than
    // removed.
    if (!handles().get<Algorithm>(hAlgorithm, Kind::HashAlgorithm))
        return STATUS_INVALID_HANDLE;
    handles().remove(hAlgorithm);
    return STATUS_SUCCESS;
}

VP_API NTSTATUS BCryptGetProperty(BCRYPT_HANDLE hObject, LPCWSTR pszProperty, PUCHAR pbOutput,
                                  ULONG cbOutput, ULONG* pcbResult, ULONG) {
    if (!handles().get<Algorithm>(hObject, Kind::HashAlgorithm) &&
        !handles().get<Hash>(hObject, Kind::Hash))
        return STATUS_INVALID_HANDLE;
    if (sameText(pszProperty, BCRYPT_HASH_LENGTH))
        return dwordProperty(kDigestLength, pbOutput, cbOutput, pcbResult);
    // Zero, because the state lives in the Hash on the heap: BCryptCreateHash ignores the object
    // buffer a caller may pass.
    if (sameText(pszProperty, BCRYPT_OBJECT_LENGTH))
        return dwordProperty(0, pbOutput, cbOutput, pcbResult);
    return pszProperty ? STATUS_NOT_SUPPORTED : STATUS_INVALID_PARAMETER;
}

VP_API NTSTATUS BCryptCreateHash(BCRYPT_ALG_HANDLE hAlgorithm, BCRYPT_HASH_HANDLE* phHash, PUCHAR,
                                 ULONG, PUCHAR pbSecret, ULONG cbSecret, ULONG dwFlags) {
    if (!phHash)
        return STATUS_INVALID_PARAMETER;
    *phHash = nullptr;
    if (!handles().get<Algorithm>(hAlgorithm, Kind::HashAlgorithm))
        return STATUS_INVALID_HANDLE;
    // A secret would mean a keyed hash, which is refused rather than computed as a plain one. The
    // reusable flag is the only one let through.
    if (pbSecret || cbSecret || (dwFlags & ~(ULONG)BCRYPT_HASH_REUSABLE_FLAG))
        return STATUS_NOT_SUPPORTED;
    auto h = std::make_shared<Hash>();
    h->ctx = EVP_MD_CTX_new();
    // On failure h is not in the table yet, so leaving the function frees it and its context.
    if (!h->ctx || EVP_DigestInit_ex(h->ctx, EVP_sha256(), nullptr) != 1)
        return STATUS_NO_MEMORY;
    h->reusable = dwFlags & BCRYPT_HASH_REUSABLE_FLAG;
    *phHash = handles().add(h);
    return *phHash ? STATUS_SUCCESS : STATUS_NO_MEMORY;
}

VP_API NTSTATUS BCryptHashData(BCRYPT_HASH_HANDLE hHash, PUCHAR pbInput, ULONG cbInput, ULONG) {
    auto h = handles().get<Hash>(hHash, Kind::Hash);
    if (!h)
        return STATUS_INVALID_HANDLE;
    // Null input with a zero length is valid and adds nothing.
    if (!pbInput && cbInput)
        return STATUS_INVALID_PARAMETER;
    std::lock_guard lock(h->m);
    if (h->finished)
        return STATUS_INVALID_HANDLE;
    if (cbInput && EVP_DigestUpdate(h->ctx, pbInput, cbInput) != 1)
        return STATUS_INVALID_PARAMETER;
    return STATUS_SUCCESS;
}

VP_API NTSTATUS BCryptFinishHash(BCRYPT_HASH_HANDLE hHash, PUCHAR pbOutput, ULONG cbOutput, ULONG) {
    auto h = handles().get<Hash>(hHash, Kind::Hash);
    if (!h)
        return STATUS_INVALID_HANDLE;
    // The length must be exactly 32; a larger buffer is refused too.
    if (!pbOutput || cbOutput != kDigestLength)
        return STATUS_INVALID_PARAMETER;
    std::lock_guard lock(h->m);
    if (h->finished)
        return STATUS_INVALID_HANDLE;
    unsigned int n = 0;
    if (EVP_DigestFinal_ex(h->ctx, pbOutput, &n) != 1 || n != kDigestLength)
        return STATUS_INVALID_PARAMETER;
    // EVP_DigestFinal_ex ends the computation, so a reusable hash is initialised again and its
    // next data starts a new message.
    if (h->reusable)
        EVP_DigestInit_ex(h->ctx, EVP_sha256(), nullptr);
    else
        h->finished = true;
    return STATUS_SUCCESS;
}

VP_API NTSTATUS BCryptDestroyHash(BCRYPT_HASH_HANDLE hHash) {
    if (!handles().get<Hash>(hHash, Kind::Hash))
        return STATUS_INVALID_HANDLE;
    handles().remove(hHash);
    return STATUS_SUCCESS;
}
