#include "platform/services/BuildSettings.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

namespace platform::services {

using namespace platform::foundation;

BuildSettings& BuildSettings::shared() {
    static BuildSettings settings;
    return settings;
}

BuildSettings::BuildSettings() {
    std::lock_guard lock(m_mutex);
    loadDefaultsLocked();
}

void BuildSettings::loadDefaultsLocked() {
    m_values.clear();
    auto path = Bundle::main().pathForResource("BuildSettings", "plist");
    if (path.empty()) {
        log::error("BuildSettings: BuildSettings.plist is missing from the bundle; using empty settings");
        return;
    }
    std::string error;
    auto plist = PropertyList::readFile(path, &error);
    if (!plist || !plist->isDictionary()) {
        log::error("BuildSettings: BuildSettings.plist cannot be read (" +
                   (plist ? "not a dictionary" : error) + "); using empty settings");
        return;
    }
    m_values = *plist->asDictionary();
}

void BuildSettings::reload() {
    std::lock_guard lock(m_mutex);
    loadDefaultsLocked();
}

bool BuildSettings::loadOverrides(const std::filesystem::path& plist, std::string* error) {
    std::string why;
    auto value = PropertyList::readFile(plist, &why);
    if (!value || !value->isDictionary()) {
        if (error) *error = value ? "the settings file is not a dictionary" : why;
        return false;
    }
    std::lock_guard lock(m_mutex);
    for (const auto& [key, v] : *value->asDictionary())
        m_values[key] = v;
    return true;
}

void BuildSettings::setValue(const std::string& key, const Value& value) {
    std::lock_guard lock(m_mutex);
    if (value.isNull())
        m_values.erase(key);
    else
        m_values[key] = value;
}

Value BuildSettings::value(const std::string& key) const {
    std::lock_guard lock(m_mutex);
    auto it = m_values.find(key);
    return it == m_values.end() ? Value() : it->second;
}

std::string BuildSettings::string(const std::string& key) const {
    return value(key).toString();
}

std::int64_t BuildSettings::integer(const std::string& key) const {
    return value(key).toInt();
}

std::vector<std::string> BuildSettings::strings(const std::string& key) const {
    std::vector<std::string> out;
    auto v = value(key);
    if (auto a = v.asArray())
        for (const auto& e : *a)
            if (e.isString()) out.push_back(*e.asString());
    return out;
}

bool BuildSettings::contains(const std::string& key) const {
    std::lock_guard lock(m_mutex);
    return m_values.count(key) != 0;
}

} // namespace platform::services
