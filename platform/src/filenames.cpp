// What a file dialog's request says (its filter) and how its answer is written back into the
// request, as Windows writes it. The dialog itself is the toolkit's.
#include "filenames.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace vp {

// Walks a run of NUL-ended strings two at a time: "Text\0*.txt\0\0" gives one entry, and the empty
// string after it stops the loop. A null or empty filter gives an empty list.
std::vector<Filter> parseFilter(LPCSTR f) {
    std::vector<Filter> out;
    if (!f)
        return out;
    while (*f) {
        Filter x;
        x.description = f;
        f += x.description.size() + 1;
        x.pattern = f;
        out.push_back(x);
        if (x.pattern.empty())
            break; // its NUL ends the list
        f += x.pattern.size() + 1;
    }
    return out;
}

std::vector<std::string> splitLines(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    // A last line without a newline ends at s.size(); start then becomes s.size() + 1, which ends
    // the loop. "a\n\nb" gives a and b.
    while (start <= s.size()) {
        size_t end = s.find('\n', start);
        if (end == std::string::npos)
            end = s.size();
        if (end > start)
            out.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::string withDefaultExtension(LPOPENFILENAMEA ofn, const std::string& path) {
    size_t s = path.rfind('/');
    // Only the part after the last slash is searched for a dot, so "/a.b/song" still gets the
    // extension, while "song." counts as having one.
    std::string name = s == std::string::npos ? path : path.substr(s + 1);
    if (ofn->lpstrDefExt && *ofn->lpstrDefExt && name.find('.') == std::string::npos)
        return path + "." + ofn->lpstrDefExt;
    return path;
}

BOOL writeFileResult(LPOPENFILENAMEA ofn, const std::vector<std::string>& paths, DWORD filterIndex,
                     DWORD& error) {
    if (paths.empty()) {
        error = 0;
        return FALSE;
    }
    std::string out;
    // Without OFN_ALLOWMULTISELECT, several paths are reduced to the first.
    bool multi = paths.size() > 1 && (ofn->Flags & OFN_ALLOWMULTISELECT);
    std::string first = paths[0];
    size_t slash = first.rfind('/');
    std::string dir =
        slash == std::string::npos ? std::string(".") : (slash == 0 ? "/" : first.substr(0, slash));
    if (multi) {
        // The folder is written once, taken from the first path, then the bare names, so the paths
        // must share it: /m/a.mp3 and /m/b.mp3 become "/m\0a.mp3\0b.mp3\0\0".
        out = dir;
        out.push_back('\0');
        for (const std::string& p : paths) {
            size_t s = p.rfind('/');
            out += s == std::string::npos ? p : p.substr(s + 1);
            out.push_back('\0');
        }
    } else {
        out = withDefaultExtension(ofn, first);
        out.push_back('\0');
    }
    // A single name gets this second NUL too, and it counts toward the size: a five-character path
    // needs an nMaxFile of at least 7.
    out.push_back('\0');
    if (!ofn->lpstrFile || out.size() > ofn->nMaxFile) {
        // Too small: the first two bytes hold the size needed.
        if (ofn->lpstrFile && ofn->nMaxFile >= 2) {
            WORD need = (WORD)std::min<size_t>(out.size(), 0xffff);
            memcpy(ofn->lpstrFile, &need, 2);
        }
        error = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    memcpy(ofn->lpstrFile, out.data(), out.size());
    std::string path = multi ? dir : std::string(ofn->lpstrFile);
    if (!multi) {
        size_t s = path.rfind('/');
        ofn->nFileOffset = (WORD)(s == std::string::npos ? 0 : s + 1);
        size_t dot = path.rfind('.');
        // For "/m/a.mp3" the last slash is at 2 and the dot at 4, so the offsets are 3 and 5. A
        // dot before the last slash belongs to a folder and gives 0.
        ofn->nFileExtension =
            (WORD)((dot == std::string::npos || (s != std::string::npos && dot < s)) ? 0 : dot + 1);
        if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
            std::string title = path.substr(ofn->nFileOffset);
            size_t n = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
            memcpy(ofn->lpstrFileTitle, title.data(), n);
            ofn->lpstrFileTitle[n] = '\0';
        }
    } else {
        ofn->nFileOffset = (WORD)(dir.size() + 1);
        ofn->nFileExtension = 0;
    }
    ofn->nFilterIndex = filterIndex;
    // The working folder is the whole process's; a failed change still leaves the result TRUE.
    if (!(ofn->Flags & OFN_NOCHANGEDIR))
        (void)chdir(dir.c_str());
    error = 0;
    return TRUE;
}

} // namespace vp
