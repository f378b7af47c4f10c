/*
 * Opens a sample through the source of the library it belongs to, and gives tests a scratch
 * directory and whole-file reads and writes.
 */
#include "PluginTestSupport.h"

#include "AvSource.h"
#include "ZlkSource.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace plugintest {

std::unique_ptr<vimbra::engine::Source> openSource(const Sample& s, const std::string& path,
                                                   int& error) {
    return s.zlk ? vimbra::zelkor::openZlkSource(path, error)
                 : vimbra::tarnwell::openAvSource(path, error);
}

TempDir::TempDir() {
    // mkdtemp overwrites the X's in place, so it needs a writable string; on failure m_path stays
    // empty and the destructor removes nothing.
    std::string tmpl = (std::filesystem::temp_directory_path() / "vimbra-plugins-XXXXXX").string();
    if (char* p = mkdtemp(tmpl.data()))
        m_path = p;
}

TempDir::~TempDir() {
    // Taking an error_code keeps remove_all from throwing a filesystem error out of the
    // destructor.
    std::error_code ec;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ec);
}

std::vector<uint8_t> readFile(const std::string& path) {
    // A file that can't be opened gives an empty vector, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace plugintest
