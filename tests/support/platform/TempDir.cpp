/*
 * Makes the folder in the constructor, fills it through write() and deletes it in the destructor
 * unless keep() was called. Failing to create or write throws, while errors of the clean-up are
 * dropped, since a destructor must not throw.
 */
#include "tests/support/platform/TempDir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace platform_test {

TempDir::TempDir(std::string_view prefix) {
    std::string name(prefix);
    for (char& c : name)
        if (c == '/') c = '_';
    std::string templ = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
    if (!::mkdtemp(templ.data()))
        throw std::runtime_error("cannot make a temporary folder " + templ + ": " + std::strerror(errno));
    // mkdtemp has replaced the X's in place, so this is the folder's real name.
    m_path = templ;
}

TempDir::~TempDir() {
    if (m_keep) return;
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::filesystem::path TempDir::write(const std::filesystem::path& name, std::string_view bytes) const {
    auto file = m_path / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file;
}

} // namespace platform_test
