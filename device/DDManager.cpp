/*
 * Creates folders and deletes files or folders, logging failures instead of passing them to the
 * caller.
 */
#include "device/DDManager.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"

namespace tintora {

namespace fnd = platform::foundation;

std::filesystem::path DDManager::directoryURL(const std::string& named) {
    auto dir = fnd::Sandbox::documents() / named;
    if (std::string why; !fnd::Sandbox::createFolder(dir, &why))
        fnd::log::error("DDManager: cannot create " + dir.string() + ": " + why);
    return dir;
}

void DDManager::removeItem(const std::filesystem::path& at) {
    std::error_code ec;
    // The error_code overload reports filesystem errors without throwing them; a path that does
    // not exist is not an error.
    std::filesystem::remove_all(at, ec);
    if (ec) fnd::log::error("DDManager: cannot remove " + at.string() + ": " + ec.message());
}

} // namespace tintora
