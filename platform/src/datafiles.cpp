// Where a data file in the program's folder is kept: beside the program, or, for an installed
// program, in the user's own folder (docs/platform.md, "Data files of an installed program").
#include "internal.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string realPath(const std::string& path) {
    std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), &free);
    return resolved ? std::string(resolved.get()) : std::string();
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The program's folder when it is an installed one: the install wrote the folder it installed
// into to "install-folder" there, and the program runs from that very folder. The build tree
// has no record, and a copied folder's record names another folder. Root may write to an
// installed folder too, so whether the folder is writable decides nothing.
const std::string& installedProgramFolder() {
    static const std::string folder = [] {
        char buf[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0)
            return std::string();
        const std::string self = realPath(folderOf(std::string(buf, static_cast<size_t>(n))));
        if (self.empty())
            return std::string();
        std::ifstream record(self + "/install-folder");
        std::string recorded;
        if (!std::getline(record, recorded) || recorded.empty())
            return std::string();
        return realPath(recorded) == self ? self : std::string();
    }();
    return folder;
}

// $XDG_CONFIG_HOME/vimbra, else ~/.config/vimbra (a relative XDG_CONFIG_HOME is ignored, as
// the XDG rules say); empty when there is no home folder either.
const std::string& userFolder() {
    static const std::string folder = [] {
        const char* config = getenv("XDG_CONFIG_HOME");
        if (config && config[0] == '/')
            return std::string(config) + "/vimbra";
        const char* home = getenv("HOME");
        if (!home || home[0] != '/') {
            const passwd* pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        if (!home || home[0] != '/')
            return std::string();
        return std::string(home) + "/.config/vimbra";
    }();
    return folder;
}

// mkdir -p, private to the user for what it makes.
bool makeFolders(const std::string& folder) {
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const std::string parent = folderOf(folder);
    if (!parent.empty() && parent != folder && !makeFolders(parent))
        return false;
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace

namespace vp {

std::string dataFilePath(const char* name, bool creating) {
    const std::string& program = installedProgramFolder();
    if (program.empty() || name == nullptr || *name == '\0')
        return name ? name : "";
    const std::string path = name;
    const std::string folder = folderOf(path);
    const std::string base = folder.empty() ? path : path.substr(path.rfind('/') + 1);
    if (base.empty() || base == "." || base == "..")
        return path;
    std::string resolved;
    if (folder.empty()) {
        std::unique_ptr<char, decltype(&free)> cwd(getcwd(nullptr, 0), &free);
        resolved = cwd ? realPath(cwd.get()) : std::string();
    } else {
        resolved = realPath(folder);
    }
    if (resolved != program)
        return path;
    // Without a home folder the file cannot be kept: the call fails as for a missing file.
    const std::string& user = userFolder();
    if (user.empty())
        return {};
    if (creating)
        makeFolders(user);
    return user + "/" + base;
}

} // namespace vp
