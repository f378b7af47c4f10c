// The file dialogs' requests and answers without the dialog: the filter's entries, the chosen
// names written back as Windows writes them. Internal to libvimbra-platform; the backend's
// dialog and the test responder's answers go through it. Any thread.
#pragma once

#include "winapi.h"

#include <string>
#include <vector>

namespace vp {

struct Filter {
    std::string description, pattern;
};
// Pairs of description and pattern list; the list ends with an empty description. A last
// description whose pattern list is empty ("Media files ()\0\0", no decoder library loaded) is
// still an entry.
std::vector<Filter> parseFilter(LPCSTR f);
// The non-empty lines of a text (a responder's answer: one path a line).
std::vector<std::string> splitLines(const std::string& s);
// The path a single chosen name is written as: the default extension added to a name without
// one.
std::string withDefaultExtension(LPOPENFILENAMEA ofn, const std::string& path);
// Writes the chosen names into the caller's buffer (lpstrFile, the offsets, the title, the
// filter index) and, without OFN_NOCHANGEDIR, makes their folder the working one. FALSE for no
// names (error 0) or a buffer too small (FNERR_BUFFERTOOSMALL, the size needed in its first
// two bytes); error is CommDlgExtendedError's.
BOOL writeFileResult(LPOPENFILENAMEA ofn, const std::vector<std::string>& paths, DWORD filterIndex,
                     DWORD& error);

} // namespace vp
