/*
 * Keeps one process-wide table of scene factories, keyed by storyboard name and then by scene
 * identifier, and builds view controllers from it. A Storyboard object holds just its name, so
 * scenes registered after it was made are still found. Access to the table goes through the
 * registry's mutex, which is not recursive, so no method may call another locking one while
 * holding it. The initial scene is stored as an identifier and then built through the same path as
 * a lookup by identifier.
 */
#include "platform/ui/Storyboard.h"

#include "platform/foundation/Log.h"
#include "platform/ui/DeviceProfile.h"

#include <map>
#include <mutex>

namespace platform::ui {

namespace log = foundation::log;

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::map<std::string, Storyboard::Factory>> scenes;
    std::map<std::string, std::string> initial;
};

Registry& registry() {
    // Built on first use, so code that registers scenes during static initialisation finds the
    // table ready.
    static Registry r;
    return r;
}

const std::string kPadSuffix = "~ipad";

bool isPad() {
    return DeviceProfile::current().idiom == UserInterfaceIdiom::Pad;
}

} // namespace

void Storyboard::registerScene(const std::string& storyboard, const std::string& identifier,
                               Factory factory) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.scenes[storyboard][identifier] = std::move(factory);
}

void Storyboard::setInitialScene(const std::string& storyboard, const std::string& identifier) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.initial[storyboard] = identifier;
    // Indexing creates an empty scene map if there is none, which is what hasStoryboard looks for.
    r.scenes[storyboard]; // a storyboard with an initial scene exists
}

bool Storyboard::hasStoryboard(const std::string& name) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.scenes.count(name) > 0;
}

bool Storyboard::hasScene(const std::string& storyboard, const std::string& identifier) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.scenes.find(storyboard);
    return it != r.scenes.end() && it->second.count(identifier) > 0;
}

std::vector<std::string> Storyboard::sceneIdentifiers(const std::string& storyboard) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> out;
    auto it = r.scenes.find(storyboard);
    if (it != r.scenes.end())
        for (auto& [id, f] : it->second)
            out.push_back(id);
    return out;
}

void Storyboard::removeAll() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.scenes.clear();
    r.initial.clear();
}

std::shared_ptr<Storyboard> Storyboard::storyboardWithName(const std::string& name) {
    bool pad = isPad();
    // The object keeps the suffixed name, so its later scene lookups stay within the pad
    // storyboard and do not fall back to the plain one.
    if (pad && hasStoryboard(name + kPadSuffix)) return std::make_shared<Storyboard>(name + kPadSuffix);
    if (hasStoryboard(name)) return std::make_shared<Storyboard>(name);
    log::error("Could not find a storyboard named '" + name + "'");
    return nullptr;
}

ViewControllerPtr Storyboard::instantiateViewControllerWithIdentifier(const std::string& identifier) const {
    Factory factory;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        auto sb = r.scenes.find(m_name);
        if (sb != r.scenes.end()) {
            // On a pad the suffixed scene is tried first; on other devices the iterator starts at
            // end, which leads straight to the plain lookup below.
            auto it = isPad() ? sb->second.find(identifier + kPadSuffix) : sb->second.end();
            if (it == sb->second.end()) it = sb->second.find(identifier);
            // Copies the factory, so it stays usable after the lock is released even if the
            // registration is replaced meanwhile.
            if (it != sb->second.end()) factory = it->second;
        }
    }
    // The factory runs outside the lock: a scene may instantiate other scenes.
    if (!factory) {
        log::error("Storyboard (" + m_name + ") doesn't contain a view controller with identifier '" +
                   identifier + "'");
        return nullptr;
    }
    ViewControllerPtr vc = factory();
    if (!vc) {
        log::error("Storyboard (" + m_name + ") scene '" + identifier + "' made no view controller");
        return nullptr;
    }
    // The identifier asked for is recorded, without the pad suffix even when the pad scene was
    // used.
    vc->storyboardIdentifier = identifier;
    vc->storyboardName = m_name;
    return vc;
}

ViewControllerPtr Storyboard::instantiateInitialViewController() const {
    std::string id;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.initial.find(m_name);
        // Copied out so that the lock is gone before instantiateViewControllerWithIdentifier takes
        // it again.
        if (it != r.initial.end()) id = it->second;
    }
    if (id.empty()) {
        log::error("Storyboard (" + m_name + ") has no initial view controller");
        return nullptr;
    }
    return instantiateViewControllerWithIdentifier(id);
}

} // namespace platform::ui
