// The layer's C API: hashing as the platform's cryptography API (CNG) gives it, over OpenSSL's
// libcrypto. SHA-256 only. Any thread; one hash object is used by one thread at a time.
// Part of winapi.h, which includes every part; behaviour: docs/platform.md.
#pragma once

#include "winapi_types.h"

typedef LONG NTSTATUS;
typedef void* BCRYPT_HANDLE;
typedef void* BCRYPT_ALG_HANDLE;
typedef void* BCRYPT_HASH_HANDLE;

#define BCRYPT_SUCCESS(status) (((NTSTATUS)(status)) >= 0)
#define STATUS_SUCCESS ((NTSTATUS)0x00000000L)
#define STATUS_INVALID_HANDLE ((NTSTATUS)0xC0000008L)
#define STATUS_INVALID_PARAMETER ((NTSTATUS)0xC000000DL)
#define STATUS_NO_MEMORY ((NTSTATUS)0xC0000017L)
#define STATUS_BUFFER_TOO_SMALL ((NTSTATUS)0xC0000023L)
#define STATUS_NOT_SUPPORTED ((NTSTATUS)0xC00000BBL)
#define STATUS_NOT_FOUND ((NTSTATUS)0xC0000225L)

#define BCRYPT_SHA256_ALGORITHM u"SHA256"
// BCryptGetProperty: the digest's length in bytes (a DWORD, 32 for SHA-256), and the size of
// the buffer a hash object needs from its caller (a DWORD; 0 here: the provider keeps the
// state itself, so BCryptCreateHash takes NULL and 0).
#define BCRYPT_HASH_LENGTH u"HashDigestLength"
#define BCRYPT_OBJECT_LENGTH u"ObjectLength"
// BCryptCreateHash: the hash starts afresh after each BCryptFinishHash.
#define BCRYPT_HASH_REUSABLE_FLAG 0x00000020

// pszAlgId BCRYPT_SHA256_ALGORITHM (else STATUS_NOT_FOUND), pszImplementation NULL, dwFlags 0
// (HMAC and other flags: STATUS_NOT_SUPPORTED).
VP_API NTSTATUS BCryptOpenAlgorithmProvider(BCRYPT_ALG_HANDLE* phAlgorithm, LPCWSTR pszAlgId,
                                            LPCWSTR pszImplementation, ULONG dwFlags);
VP_API NTSTATUS BCryptCloseAlgorithmProvider(BCRYPT_ALG_HANDLE hAlgorithm, ULONG dwFlags);
// Of an algorithm or a hash handle. pbOutput NULL asks for the size alone (*pcbResult).
VP_API NTSTATUS BCryptGetProperty(BCRYPT_HANDLE hObject, LPCWSTR pszProperty, PUCHAR pbOutput,
                                  ULONG cbOutput, ULONG* pcbResult, ULONG dwFlags);
// pbHashObject is not used (NULL and 0 are right); a secret (HMAC) is not supported.
VP_API NTSTATUS BCryptCreateHash(BCRYPT_ALG_HANDLE hAlgorithm, BCRYPT_HASH_HANDLE* phHash,
                                 PUCHAR pbHashObject, ULONG cbHashObject, PUCHAR pbSecret,
                                 ULONG cbSecret, ULONG dwFlags);
VP_API NTSTATUS BCryptHashData(BCRYPT_HASH_HANDLE hHash, PUCHAR pbInput, ULONG cbInput,
                               ULONG dwFlags);
// cbOutput must be the digest's length. A hash made without BCRYPT_HASH_REUSABLE_FLAG takes
// no data after it (STATUS_INVALID_HANDLE) and is only destroyed.
VP_API NTSTATUS BCryptFinishHash(BCRYPT_HASH_HANDLE hHash, PUCHAR pbOutput, ULONG cbOutput,
                                 ULONG dwFlags);
VP_API NTSTATUS BCryptDestroyHash(BCRYPT_HASH_HANDLE hHash);
