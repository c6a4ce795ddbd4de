#pragma once
// A fresh, uniquely named folder under the system's temporary folder for one test (or one
// fixture), removed with everything in it when the object goes.

#include <filesystem>
#include <string>
#include <string_view>

namespace platform_test {

class TempDir {
public:
    // The folder is named `<prefix>-XXXXXX`; a prefix with '/' in it (a parameterised
    // test's name) stays one folder name. Throws when no folder can be made.
    explicit TempDir(std::string_view prefix = "tintora-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return m_path / name; }

    // Writes `bytes` to `name` inside the folder (making the folders on the way) and returns
    // the file's path.
    std::filesystem::path write(const std::filesystem::path& name, std::string_view bytes) const;

    // Leaves the folder on disk when the object goes, to look at after a failure.
    void keep() { m_keep = true; }

private:
    std::filesystem::path m_path;
    bool m_keep = false;
};

} // namespace platform_test
