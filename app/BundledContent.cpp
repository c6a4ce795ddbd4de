/*
 * Maps web addresses to folders in the app bundle, so that the image manager can serve packaged
 * pictures for them. The addresses come from the build settings and from the bundled database
 * snapshot. Steps that do not need the snapshot run first, because a snapshot that is missing or
 * does not parse ends the work early and leaves only those in place.
 */
#include "app/BundledContent.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/WebImageManager.h"
#include "platform/services/BuildSettings.h"
#include "platform/services/BundledSnapshotBackend.h"
#include "ui/CustomAlertManager.h"
#include "vrnkit/VRNInternetConnection.h"

#include <set>

namespace tintora {

namespace {
constexpr const char* kOverlayFolder = "overlayImages/";
}

void BundledContent::install() {
    // The presenter ignores its three arguments and shows the same alert each time.
    vrnkit::VRNInternetConnection::sharedInstance().setAlertPresenter(
        [](const std::string&, int, bool) { CustomAlertManager::showNoInternetConnectionAlert(); });
    const auto& bundle = platform::foundation::Bundle::main();
    // The maker's app icons and rating pictures are packaged, so the app lists show offline.
    const std::string moreApps = platform::services::BuildSettings::shared().string(
        platform::services::BuildSettings::kMoreAppsImageFolderURL);
    // The slash is added here, so the setting is expected without one. An empty setting is
    // skipped, since it would otherwise register a bare slash as the address.
    if (!moreApps.empty())
        platform::net::WebImageManager::shared().addEmbeddedSource(moreApps + "/",
                                                                   bundle.resourcePath() / "MoreApps");
    const std::string path =
        bundle.pathForResource(platform::services::BundledSnapshotBackend::kResourceName, "json");
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (path.empty() || !platform::graphics::ImageCodec::readFile(path, bytes, error)) {
        platform::foundation::log::warning(
            "The bundled database cannot be read; filter looks need the network");
        return;
    }
    auto root = platform::foundation::Json::parse(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!root) return;
    auto& images = platform::net::WebImageManager::shared();
    const std::string mainBase = (*root)["BaseURL"]["mainBase"].toString();
    // The overlay folder name is appended directly, so the base has to end with a slash for the
    // second address to be right.
    if (!mainBase.empty()) {
        images.addEmbeddedSource(mainBase, bundle.resourcePath() / "content");
        // The double-exposure strip's later rows: the same overlays the editor ships.
        images.addEmbeddedSource(mainBase + kOverlayFolder, bundle.resourcePath() / "effects" / "overlays");
    }
    // The snapshot's inspirations live in one folder on the content server; their pictures
    // are packaged, so the home screen shows them offline too.
    const auto& inspirations = (*root)["Inspiration"];
    // Many records can share a folder; the set keeps each one once, so it is registered once.
    std::set<std::string> folders;
    auto collect = [&](const platform::foundation::Value& record) {
        const std::string link = record["imageUrl"].toString();
        // Only https links count, and the cut keeps the last slash: a link ending in "pics/a.jpg"
        // yields a folder ending in "pics/".
        if (auto slash = link.rfind('/'); slash != std::string::npos && link.rfind("https://", 0) == 0)
            folders.insert(link.substr(0, slash + 1));
    };
    // The records may come as an array or as an object whose keys are ignored. With any other
    // shape no folder is collected.
    if (const auto* list = inspirations.asArray())
        for (const auto& record : *list)
            collect(record);
    else if (const auto* keyed = inspirations.asDictionary())
        for (const auto& [key, record] : *keyed)
            collect(record);
    // All the folders map to one packaged directory, so picture file names have to be unique
    // across them.
    for (const auto& folder : folders)
        images.addEmbeddedSource(folder, bundle.resourcePath() / "content" / "inspiration");
}

} // namespace tintora
