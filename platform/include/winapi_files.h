// The layer's C API for files and folders: directory searches, attributes, file handles, and
// text comparison without regard to case. Part of winapi.h, which includes every part;
// behaviour: docs/platform.md.
#pragma once

#include "winapi_types.h"

// ---- Files and folders ----------------------------------------------------------------------
// Everything in this file is plain file system work: any thread, one search or file handle on
// one thread at a time.
#define ERROR_NO_MORE_FILES 18L
#define ERROR_FILE_EXISTS 80L

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

#define GENERIC_READ 0x80000000L
#define GENERIC_WRITE 0x40000000L
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000

typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *PFILETIME, *LPFILETIME;

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

typedef struct _WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime; // the status change time (Linux keeps no creation time here)
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14]; // always empty: there are no short names
} WIN32_FIND_DATAA, *PWIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;
typedef WIN32_FIND_DATAA WIN32_FIND_DATA;
typedef LPWIN32_FIND_DATAA LPWIN32_FIND_DATA;

typedef struct _BY_HANDLE_FILE_INFORMATION {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD dwVolumeSerialNumber; // from the device number
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD nNumberOfLinks;
    DWORD nFileIndexHigh; // the inode number
    DWORD nFileIndexLow;
} BY_HANDLE_FILE_INFORMATION, *PBY_HANDLE_FILE_INFORMATION, *LPBY_HANDLE_FILE_INFORMATION;

// pattern: a folder, "/" and a name that may hold '*' and '?' ("*.*" matches every name); a
// name without wildcards finds exactly that path. INVALID_HANDLE_VALUE on failure.
VP_API HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
VP_API BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
VP_API BOOL FindClose(HANDLE hFindFile);
// Opens an existing file or, with FILE_FLAG_BACKUP_SEMANTICS, a folder, for reading or for
// queries only (dwDesiredAccess 0).
VP_API HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
VP_API BOOL GetFileInformationByHandle(HANDLE hFile,
                                       LPBY_HANDLE_FILE_INFORMATION lpFileInformation);
VP_API BOOL CloseHandle(HANDLE hObject);

#define FindFirstFile FindFirstFileA
#define FindNextFile FindNextFileA
#define CreateFile CreateFileA

// ---- Temporary files, deleting and moving ---------------------------------------------------
#define ERROR_NOT_SAME_DEVICE 17L
#define ERROR_GEN_FAILURE 31L
#define ERROR_BUFFER_OVERFLOW 111L
#define ERROR_DISK_FULL 112L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_DIRECTORY 267L

#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_WRITE_THROUGH 0x00000008

// The temporary folder with a trailing "/": $TMPDIR, else /tmp. The length without the NUL, or
// the size needed with it when the buffer is too small.
VP_API DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);
// uUnique 0: creates a new empty file <path>/<prefix, 3 characters at most><hex number>.tmp
// (never one that exists) and returns its number; otherwise only forms the name. 0 on failure.
VP_API UINT GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique,
                             LPSTR lpTempFileName);
VP_API BOOL DeleteFileA(LPCSTR lpFileName);
// A rename within one file system; across file systems ERROR_NOT_SAME_DEVICE unless
// MOVEFILE_COPY_ALLOWED: then a flushed copy beside the target is renamed over it and the
// source removed. An existing target only goes with MOVEFILE_REPLACE_EXISTING.
VP_API BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);

#define GetTempPath GetTempPathA
#define GetTempFileName GetTempFileNameA
#define DeleteFile DeleteFileA
#define MoveFileEx MoveFileExA
