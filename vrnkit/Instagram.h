#pragma once
// The hand-off of one image file to the photo-sharing app: `addUrl` names the file, and
// `presentOn` opens that app's library entry point with the file's path, then reports
// whether the app took it. The caller keeps the file until the completion has run.

#include <filesystem>
#include <functional>
#include <string>

namespace platform::ui {
class ViewController;
}

namespace vrnkit {

class Instagram {
public:
    // The app's entry point, asked by isComponentEnabled.
    static constexpr const char* kAppURL = "instagram://app";
    // The entry point that takes a file: the path goes in its "AssetPath" query item.
    static constexpr const char* kLibraryURL = "instagram://library";

    void addUrl(const std::filesystem::path& file) { m_file = file; }
    const std::filesystem::path& url() const { return m_file; }

    // Whether the photo-sharing app is there to take the file.
    bool isComponentEnabled() const;
    // The URL that hands the file over ("instagram://library?AssetPath=<path, encoded>").
    std::string handOffURL() const;
    // Opens the app with the file. `presenter` is the screen the hand-off starts from (the
    // app comes over it). The completion gets false, without anything being opened, when no
    // file was added.
    void presentOn(platform::ui::ViewController* presenter, std::function<void(bool success)> completion);

private:
    std::filesystem::path m_file;
};

} // namespace vrnkit
