#include "app/BundledContent.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/WebImageManager.h"
#include "platform/services/BundledSnapshotBackend.h"
#include "ui/CustomAlertManager.h"
#include "vrnkit/VRNInternetConnection.h"

namespace tintora {

void BundledContent::install() {
    vrnkit::VRNInternetConnection::sharedInstance().setAlertPresenter(
        [](const std::string&, int, bool) { CustomAlertManager::showNoInternetConnectionAlert(); });
    const auto& bundle = platform::foundation::Bundle::main();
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
    const std::string mainBase = (*root)["BaseURL"]["mainBase"].toString();
    if (mainBase.empty()) return;
    platform::net::WebImageManager::shared().addEmbeddedSource(mainBase, bundle.resourcePath() / "content");
}

} // namespace tintora
