/*
 * Keeps settings in memory and saves the whole dictionary to one file when it changes. Reads go
 * through lookupLocked(), and the typed readers convert or filter what it finds. Changes go
 * through setObject() or removeObjectForKey() to writeLocked(), which notes a failed save in
 * m_dirty so that synchronize() or a later change tries again. Each instance guards its
 * dictionaries with its own mutex, while a global one guards the choice of the standard instance.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"

#include <chrono>
#include <map>
#include <vector>

namespace platform::foundation {

namespace fs = std::filesystem;

namespace {
// Guards the two variables below and the retired() list.
std::mutex g_standardMutex;
UserDefaults* g_standard = nullptr;
std::uint64_t g_standardGeneration = 0;
// Instances handed out by standard() are never destroyed, so references kept by callers
// stay valid after a sandbox switch.
std::vector<std::unique_ptr<UserDefaults>>& retired() {
    static std::vector<std::unique_ptr<UserDefaults>> list;
    return list;
}
} // namespace

UserDefaults& UserDefaults::standard() {
    std::lock_guard lock(g_standardMutex);
    auto generation = Sandbox::generation();
    // A new generation means the cached instance belongs to an earlier sandbox. That instance
    // stays in the list and keeps its own file path.
    if (!g_standard || g_standardGeneration != generation) {
        retired().push_back(std::make_unique<UserDefaults>(Sandbox::preferences() / kStandardFileName));
        g_standard = retired().back().get();
        g_standardGeneration = generation;
    }
    return *g_standard;
}

void UserDefaults::resetStandard() {
    std::lock_guard lock(g_standardMutex);
    // Drops only the pointer; the list still owns the instance. Holders of an older reference do
    // not see values set through the next one.
    g_standard = nullptr;
}

UserDefaults::UserDefaults(fs::path file) : m_file(std::move(file)) {
    load();
}

void UserDefaults::load() {
    // A file that does not exist yet is the normal first run, so it returns without a warning.
    std::error_code ec;
    // A link at the name is set aside, not read through, and the defaults start empty.
    if (!Sandbox::setAsideLink(m_file) || !fs::exists(m_file, ec)) return;
    std::string error;
    auto bytes = Sandbox::readFile(m_file, &error);
    std::optional<Value> root;
    if (bytes) root = KeyedUnarchiver::unarchivedValue(*bytes, &error);
    // An archive that decodes but has, say, an array at its root is treated like an unreadable
    // one.
    if (root && !root->isDictionary()) {
        root.reset();
        error = "the settings are not a dictionary";
    }
    if (root) {
        m_values = std::move(*root->asDictionary());
        return;
    }
    // Keep the unreadable file for inspection instead of overwriting it.
    auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    // The millisecond stamp keeps files set aside at different times under different names.
    fs::path aside = m_file;
    aside += ".corrupt-" + std::to_string(stamp);
    fs::rename(m_file, aside, ec);
    log::warning("user defaults file " + m_file.string() + " is unreadable (" + error + "); moved to " +
                 aside.filename().string() + ", starting empty");
}

// The caller must hold m_mutex. When the save fails, the new values stay in memory and m_dirty
// stays set until a write succeeds.
bool UserDefaults::writeLocked() {
    std::string error;
    bool ok = Sandbox::writeFileAtomically(m_file, KeyedArchiver::archivedDataWithRootValue(Value(m_values)),
                                           &error);
    m_dirty = !ok;
    if (!ok) log::error("cannot save user defaults: " + error);
    return ok;
}

// The caller must hold m_mutex. Returns a copy, so the result stays usable after the lock is
// released. A stored false or 0 still hides a registered default.
Value UserDefaults::lookupLocked(const std::string& key) const {
    auto it = m_values.find(key);
    if (it != m_values.end()) return it->second;
    auto reg = m_registered.find(key);
    if (reg != m_registered.end()) return reg->second;
    return {};
}

Value UserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard lock(m_mutex);
    return lookupLocked(key);
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const {
    return objectForKey(key).toInt();
}
bool UserDefaults::boolForKey(const std::string& key) const {
    return objectForKey(key).toBool();
}
double UserDefaults::doubleForKey(const std::string& key) const {
    return objectForKey(key).toDouble();
}

std::string UserDefaults::stringForKey(const std::string& key) const {
    auto v = objectForKey(key);
    // isNumber() also counts booleans, so they are excluded here: a stored 42 reads as "42", a
    // stored true as "".
    return (v.isString() || (v.isNumber() && !v.isBool())) ? v.toString() : std::string();
}

Data UserDefaults::dataForKey(const std::string& key) const {
    auto v = objectForKey(key);
    // No conversion is tried: a string under this key reads as empty data. The array and
    // dictionary readers follow the same rule.
    return v.isData() ? *v.asData() : Data();
}

Array UserDefaults::arrayForKey(const std::string& key) const {
    auto v = objectForKey(key);
    return v.isArray() ? *v.asArray() : Array();
}

Dictionary UserDefaults::dictionaryForKey(const std::string& key) const {
    auto v = objectForKey(key);
    return v.isDictionary() ? *v.asDictionary() : Dictionary();
}

namespace {
// Searches nested arrays and dictionaries too, since one object deep inside is enough to make the
// whole value unfit for the file.
bool holdsObject(const Value& v) {
    if (v.isObject()) return true;
    if (auto a = v.asArray())
        for (const auto& e : *a)
            if (holdsObject(e)) return true;
    if (auto d = v.asDictionary())
        for (const auto& [k, e] : *d)
            if (holdsObject(e)) return true;
    return false;
}
} // namespace

void UserDefaults::setObject(const std::string& key, const Value& value) {
    if (value.isNull()) {
        // Must come before the lock below: removeObjectForKey() takes m_mutex itself, and a
        // std::mutex cannot be locked twice by one thread.
        removeObjectForKey(key);
        return;
    }
    if (holdsObject(value)) {
        log::error("user defaults cannot store an in-memory object (key " + key + ")");
        return;
    }
    std::lock_guard lock(m_mutex);
    m_values[key] = value;
    writeLocked();
}

void UserDefaults::removeObjectForKey(const std::string& key) {
    std::lock_guard lock(m_mutex);
    // Removing an absent key changes nothing, so the write is skipped unless an earlier save
    // failed and is still owed.
    if (m_values.erase(key) == 0 && !m_dirty) return;
    writeLocked();
}

void UserDefaults::registerDefaults(const Dictionary& defaults) {
    std::lock_guard lock(m_mutex);
    // Merges into earlier registrations: a repeated key takes the new value, other keys stay.
    for (const auto& [key, value] : defaults)
        m_registered[key] = value;
}

Dictionary UserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(m_mutex);
    return m_values;
}

bool UserDefaults::synchronize() {
    std::lock_guard lock(m_mutex);
    if (!m_dirty) return true;
    return writeLocked();
}

} // namespace platform::foundation
