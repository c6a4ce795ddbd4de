#include "vrnkit/VRKeyedContext.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/store/PersistentStore.h"

namespace vrnkit {

namespace log = platform::foundation::log;
using platform::foundation::Sandbox;

namespace {
std::mutex& modelsMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, VRKeyedContext::ModelFactory>& models() {
    static std::map<std::string, VRKeyedContext::ModelFactory> m;
    return m;
}
} // namespace

VRKeyedContext& VRKeyedContext::sharedInstance() {
    static VRKeyedContext instance;
    return instance;
}

void VRKeyedContext::registerModel(const std::string& name, ModelFactory factory) {
    std::lock_guard lock(modelsMutex());
    models()[name] = std::move(factory);
}

bool VRKeyedContext::isModelRegistered(const std::string& name) {
    std::lock_guard lock(modelsMutex());
    return models().count(name) != 0;
}

std::filesystem::path VRKeyedContext::storePathForKey(const std::string& key) {
    return platform::store::PersistentStore::defaultPath(key);
}

VRKeyedContext::ContextPtr VRKeyedContext::contextForKey(const std::string& key) {
    std::lock_guard lock(m_mutex);
    auto generation = Sandbox::generation();
    if (generation != m_sandboxGeneration) {
        m_contexts.clear();
        m_sandboxGeneration = generation;
    }
    if (auto it = m_contexts.find(key); it != m_contexts.end()) return it->second;

    ModelFactory factory;
    {
        std::lock_guard modelsLock(modelsMutex());
        if (auto it = models().find(key); it != models().end()) factory = it->second;
    }
    if (!factory) {
        log::error("VRKeyedContext: no model named " + key);
        return nullptr;
    }
    std::string error;
    auto context = platform::store::ManagedObjectContext::open(factory(), storePathForKey(key), &error);
    if (!context) {
        log::error("VRKeyedContext: the store " + key + " cannot be opened: " + error);
        return nullptr;
    }
    m_contexts[key] = context;
    return context;
}

bool VRKeyedContext::saveContext(const ContextPtr& context, std::string* error) {
    if (!context) {
        if (error) *error = "no context";
        return false;
    }
    std::string message;
    if (context->save(&message)) return true;
    log::error("VRKeyedContext: " + message);
    if (error) *error = message;
    return false;
}

void VRKeyedContext::reset() {
    std::lock_guard lock(m_mutex);
    m_contexts.clear();
    m_sandboxGeneration = Sandbox::generation();
}

} // namespace vrnkit
