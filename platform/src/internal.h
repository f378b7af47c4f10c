// What the portable core (platform/src) and the Qt backend (platform/qt) share inside the
// library. Not installed, not for the program.
#pragma once

#include "winapi.h"
#include "resources.h"

#include <functional>
#include <string>
#include <string_view>

namespace vp {

// Called by CreateWindowExA for the next window the calling thread creates, right after the
// window exists and before it gets any message (how a CWnd attaches itself).
using CreateHook = void (*)(HWND, void*);
void setCreateHook(CreateHook hook, void* ctx);

// Runs a modal loop for hwnd until EndDialog (or WM_QUIT, which is posted again). Each message
// first goes to preTranslate (when given); TRUE means it was handled.
INT_PTR runModalLoop(HWND hwnd, const std::function<BOOL(MSG*)>& preTranslate);

// Called when the outermost loop is about to wait: the class layer frees its temporary objects.
void addIdleHook(void (*fn)());

// Starts the layer when the caller is the process's main thread; false when it is not running
// (a first call from another thread is refused).
bool ensureInitialized();
// Whether the caller is the UI thread (the one the layer started on).
bool isUiThread();

// Starts the backend on the calling thread (the UI thread); ends it: destroys the windows left.
void initialize(int argc, char** argv);
void shutdown();
// Loads the shared objects the build names (loadahead.cpp) on a thread of their own, from
// the process's start on; the thread is joined before the process ends.
void startLoadingAhead();
void finishLoadingAhead();

// Writes all n bytes to fd, going on after interruptions and short writes; false (errno set;
// ENOSPC for a write that takes nothing) when it cannot.
bool writeAll(int fd, const void* data, size_t n);

// The attributes of the file or folder at path (FILE_ATTRIBUTE_), INVALID_FILE_ATTRIBUTES when
// there is none.
DWORD fileAttributes(LPCSTR path);
// Milliseconds of a monotonic clock, as messages are stamped with. Any thread.
DWORD tickCount();
// The size of a global memory block; 0 for a stale handle.
SIZE_T globalSize(HGLOBAL hMem);
// The permission bits a file written at path should have when it is put there under its final
// name: those of the regular file it replaces, else what the process's umask gives a new file
// (0666, or 0777 when `executable`, less the umask).
unsigned modeAtTarget(const std::string& path, bool executable = false);

void setCommandLine(int argc, char** argv);
// The folder LoadLibraryA takes a bare name from in place of the program's (a test's stand-in);
// null restores the program's folder. Any thread.
void setProgramFolder(LPCSTR folder);
char* commandLineArgs();
const VP_RAWRESOURCE* findRawResource(UINT type, UINT id);

// UTF-8 text with every letter in lower (upper) case by Unicode's simple case mapping; bytes
// that are not well-formed UTF-8 stay as they are. compareNoCase orders the lowered texts
// byte-wise, so two texts are equal without regard to case exactly when they lower alike.
std::string caseMapped(std::string_view s, bool upper);
int compareNoCase(std::string_view a, std::string_view b);

// The path a data file named by the program is opened at: the name itself, or for a file of an
// installed program's folder the same name in the user's folder, which `creating` makes when
// missing. Empty when it cannot be kept (no home folder).
std::string dataFilePath(const char* name, bool creating);

} // namespace vp
