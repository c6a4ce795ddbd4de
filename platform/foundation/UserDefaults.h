#pragma once
// Settings that survive restarts: a key-value store kept as one file (our keyed archive
// format, which is JSON) and rewritten atomically on every change, so a crash leaves the
// old or the new settings, never half a file. A file that cannot be read as settings is
// moved aside as "<name>.corrupt-<timestamp>" with a warning, and the settings start empty.
//
// Reading an absent key gives the zero value (0, false, "", empty data/array/dictionary)
// unless a registered default exists. Thread-safe.

#include "platform/foundation/Value.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace platform::foundation {

class UserDefaults {
public:
    static constexpr const char* kStandardFileName = "NewTintora.defaults.json";

    // The app's settings in the current sandbox (Library/Preferences). Follows
    // Sandbox::setRoot: after the root changes, the next call opens that sandbox's file.
    // References stay valid for the life of the process.
    static UserDefaults& standard();
    // Forgets the cached standard instance; the next standard() re-reads the file.
    static void resetStandard();

    // Settings kept in `file`; loads it at once.
    explicit UserDefaults(std::filesystem::path file);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const std::filesystem::path& filePath() const { return m_file; }

    Value objectForKey(const std::string& key) const;
    std::int64_t integerForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    float floatForKey(const std::string& key) const { return static_cast<float>(doubleForKey(key)); }
    // Only a stored string (or a number, formatted) reads as a string.
    std::string stringForKey(const std::string& key) const;
    Data dataForKey(const std::string& key) const;
    Array arrayForKey(const std::string& key) const;
    Dictionary dictionaryForKey(const std::string& key) const;

    // Setting null removes the key. `Value::Object` values cannot be stored and are refused.
    void setObject(const std::string& key, const Value& value);
    void setInteger(const std::string& key, std::int64_t value) { setObject(key, Value(value)); }
    void setBool(const std::string& key, bool value) { setObject(key, Value(value)); }
    void setDouble(const std::string& key, double value) { setObject(key, Value(value)); }
    void setFloat(const std::string& key, float value) { setObject(key, Value(value)); }
    void setString(const std::string& key, const std::string& value) { setObject(key, Value(value)); }
    void setData(const std::string& key, const Data& value) { setObject(key, Value(value)); }
    void removeObjectForKey(const std::string& key);

    // Fallbacks for absent keys; kept in memory only, never written.
    void registerDefaults(const Dictionary& defaults);

    // Every stored key (registered defaults not included).
    Dictionary dictionaryRepresentation() const;

    // Writes the file if a previous write failed. Returns whether the file is current.
    bool synchronize();

private:
    void load();
    bool writeLocked();
    Value lookupLocked(const std::string& key) const;

    std::filesystem::path m_file;
    mutable std::mutex m_mutex;
    Dictionary m_values;
    Dictionary m_registered;
    bool m_dirty = false;
};

} // namespace platform::foundation
