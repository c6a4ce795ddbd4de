/*
 * Registers the font files of pack folders for drawing and keeps a list of them without
 * duplicates. install first handles the packs on disk and then observes new ones, both through
 * registerPack. m_mutex guards the list, since packs can arrive on another thread while
 * fontEntries copies it.
 */
#include "content/DownloadedFonts.h"

#include "content/ContentPackInstalled.h"
#include "content/SPFontPack.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/Font.h"

#include <algorithm>

namespace tintora {

namespace fs = std::filesystem;
namespace fnd = platform::foundation;

DownloadedFonts& DownloadedFonts::shared() {
    static DownloadedFonts fonts;
    return fonts;
}

std::vector<std::string> DownloadedFonts::registerPack(const fs::path& folder) {
    // Runs before the lock is taken, so readers of the list do not wait for the font files.
    auto report = platform::graphics::Font::registerFontsInFolder(folder.string());
    std::lock_guard lock(m_mutex);
    for (const auto& file : report.registered) {
        const fnd::Value entry =
            fnd::Dictionary{{"fontName", file}, {"fontShowName", fs::path(file).stem().string()}};
        // Registering a pack again must not list its fonts twice, so an equal entry is skipped.
        // The file "Round.ttf" is shown as "Round".
        if (std::find(m_entries.begin(), m_entries.end(), entry) == m_entries.end())
            m_entries.push_back(entry);
    }
    if (!report.registered.empty())
        fnd::log::info("Registered " + std::to_string(report.registered.size()) + " downloaded fonts");
    return report.registered;
}

void DownloadedFonts::install() {
    const fs::path root = fnd::Sandbox::documents() / SPFontPack::kFolderName;
    std::error_code ec;
    std::vector<fs::path> packs;
    // A missing root folder sets ec and the loop does not run, so having no packs yet is not an
    // error.
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec)) packs.push_back(it->path());
    // Directory iteration has no fixed order; sorting registers the packs in the same order at
    // each launch.
    std::sort(packs.begin(), packs.end());
    for (const auto& pack : packs)
        registerPack(pack);
    m_token = ContentPackInstalled::observe([this](const ContentPackInstalled& pack) {
        // Filter and layout packs are announced under the same notification name but set other
        // keys, so they stop here.
        if (!pack.packName || pack.packName->empty()) return;
        const std::string& name = *pack.packName;
        // The name comes from the catalogue: one plain folder name only.
        if (name == "." || name == ".." || name.find('/') != std::string::npos) return;
        registerPack(fnd::Sandbox::documents() / SPFontPack::kFolderName / name);
    });
}

fnd::Array DownloadedFonts::fontEntries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

void DownloadedFonts::resetForTesting() {
    m_token.reset();
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

} // namespace tintora
