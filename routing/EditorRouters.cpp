/*
 * Keeps one process-wide table from project kind to the function that makes its router; `setMaker`
 * fills or clears an entry, and `make` looks one up and runs it.
 */
#include "routing/EditorRouters.h"

#include "platform/foundation/Log.h"

#include <map>
#include <mutex>

namespace tintora {

namespace {
struct EditorRouterTable {
    std::mutex mutex;
    std::map<ProjectType, EditorRouters::Maker> makers;
};

EditorRouterTable& editorRouterTable() {
    static EditorRouterTable table;
    return table;
}
} // namespace

void EditorRouters::setMaker(ProjectType projectType, Maker maker) {
    auto& table = editorRouterTable();
    std::lock_guard lock(table.mutex);
    if (maker)
        table.makers[projectType] = std::move(maker);
    else
        table.makers.erase(projectType);
}

RouterProtocolPtr EditorRouters::make(ProjectType projectType) {
    // Copied out under the lock and run after its release: a maker that calls back into this table
    // would otherwise deadlock on the mutex.
    Maker maker;
    {
        auto& table = editorRouterTable();
        std::lock_guard lock(table.mutex);
        auto it = table.makers.find(projectType);
        if (it != table.makers.end()) maker = it->second;
    }
    if (!maker) {
        platform::foundation::log::error("EditorRouters: no editor router for project type " +
                                         std::to_string(static_cast<unsigned long>(projectType)));
        return nullptr;
    }
    return maker();
}

} // namespace tintora
