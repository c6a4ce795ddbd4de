/*
 * Holds the app's settings: defaults from the bundled property list, with changes laid over them.
 * An overrides file is checked against the kind each setting must have, taken from a fixed table
 * or else inferred from the packaged default, before its values are merged. Two maps share one
 * mutex: the current values, which the getters read, and the untouched defaults, which serve as
 * the reference for kinds. The typed getters all go through value, which takes the lock itself.
 */
#include "platform/services/BuildSettings.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URL.h"

#include <map>
#include <optional>

namespace platform::services {

using namespace platform::foundation;

namespace {

// The kind a setting's value must have: its own type and, for a list or a dictionary, the
// type of every element (when the setting fixes one).
struct SettingKind {
    Value::Type type = Value::Type::Null;
    // Left unset, elements of any type are accepted.
    std::optional<Value::Type> element;
    bool positive = false; // a number that must be above zero
};

// Settings whose kind is fixed here: those without a packaged default, and those whose
// value must also be in a range (a positive number).
const std::map<std::string, SettingKind>& declaredSettingKinds() {
    static const std::map<std::string, SettingKind> kinds = {
        {BuildSettings::kContentHostAllowList, {Value::Type::Array, Value::Type::String}},
        {BuildSettings::kContentServerCAFile, {Value::Type::String, std::nullopt}},
        {BuildSettings::kDatabaseServerCAFile, {Value::Type::String, std::nullopt}},
        {BuildSettings::kContentPackMaxBytes, {Value::Type::Integer, std::nullopt, true}},
        {BuildSettings::kProcessingServerCAFile, {Value::Type::String, std::nullopt}},
        {BuildSettings::kClientCertificateFile, {Value::Type::String, std::nullopt}},
        {BuildSettings::kTextToImageCAFile, {Value::Type::String, std::nullopt}},
        {BuildSettings::kTextToImageAPIKey, {Value::Type::String, std::nullopt}},
        {BuildSettings::kPhotoFeedAPIBaseURL, {Value::Type::String, std::nullopt}},
        {BuildSettings::kPhotoFeedUserID, {Value::Type::String, std::nullopt}},
        {BuildSettings::kPhotoFeedAccessToken, {Value::Type::String, std::nullopt}},
        {BuildSettings::kPreferredContentSizeCategory, {Value::Type::String, std::nullopt}},
    };
    // An entry here takes precedence over the kind inferred from a packaged default, so adding a
    // key changes how its overrides are checked.
    return kinds;
}

// The kind of a packaged default; elements count only when they all agree.
SettingKind settingKindOf(const Value& value) {
    // The first element sets the element type and the rest are compared with it. A default list of
    // 1 and 2.5 starts as Integer, meets a Real and ends with no element type; an empty list also
    // ends with none. Overrides of such settings may hold elements of any type.
    SettingKind kind{value.type(), std::nullopt};
    auto agree = [&](const Value& element) {
        if (!kind.element) kind.element = element.type();
        return *kind.element == element.type();
    };
    bool same = true;
    if (auto array = value.asArray())
        for (const auto& e : *array)
            same = agree(e) && same;
    if (auto dictionary = value.asDictionary())
        for (const auto& [key, e] : *dictionary)
            same = agree(e) && same;
    if (!same) kind.element.reset();
    return kind;
}

bool settingTypeFits(Value::Type expected, Value::Type actual) {
    // A whole number is a fine value for a real setting; nothing else converts.
    return expected == actual || (expected == Value::Type::Real && actual == Value::Type::Integer);
}

// The singular form carries its article and the plural has none; settingKindName relies on both
// when it joins the words.
std::string settingTypeName(Value::Type type, bool plural = false) {
    switch (type) {
    case Value::Type::Bool:
        return plural ? "booleans" : "a boolean";
    case Value::Type::Integer:
        return plural ? "integers" : "an integer";
    case Value::Type::Real:
        return plural ? "numbers" : "a number";
    case Value::Type::String:
        return plural ? "strings" : "a string";
    case Value::Type::Data:
        return "data";
    case Value::Type::Date:
        return plural ? "dates" : "a date";
    case Value::Type::Array:
        return plural ? "lists" : "a list";
    case Value::Type::Dictionary:
        return plural ? "dictionaries" : "a dictionary";
    default:
        return plural ? "values" : "a value";
    }
}

std::string settingKindName(const SettingKind& kind) {
    std::string name = settingTypeName(kind.type);
    // Cuts the article off before adding its own: "an integer" has its space at index 2, so the
    // text from index 3 gives "a positive integer".
    if (kind.positive) name = "a positive " + name.substr(name.find(' ') + 1);
    // A list with String elements reads "a list of strings".
    if (kind.element && (kind.type == Value::Type::Array || kind.type == Value::Type::Dictionary))
        name += " of " + settingTypeName(*kind.element, true);
    return name;
}

// Empty when `value` has `kind`, else what is wrong (never the value itself: some are secrets).
std::string settingKindMismatch(const SettingKind& kind, const Value& value) {
    if (!settingTypeFits(kind.type, value.type())) return "it is " + settingTypeName(value.type());
    // Runs after the type check, so the value is known to be a number here. The limit is strict: 1
    // passes, while 0 and -5 are refused with different wording.
    if (kind.positive && value.toDouble() <= 0) return value.toDouble() < 0 ? "it is negative" : "it is zero";
    if (!kind.element) return {};
    auto check = [&](const Value& e) { return settingTypeFits(*kind.element, e.type()); };
    if (auto array = value.asArray())
        for (const auto& e : *array)
            if (!check(e)) return "an element is " + settingTypeName(e.type());
    // The entry's key goes into the message to help find it, but its value is left out.
    if (auto dictionary = value.asDictionary())
        for (const auto& [key, e] : *dictionary)
            if (!check(e)) return "the entry \"" + key + "\" is " + settingTypeName(e.type());
    return {};
}

} // namespace

BuildSettings& BuildSettings::shared() {
    static BuildSettings settings;
    return settings;
}

BuildSettings::BuildSettings() {
    std::lock_guard lock(m_mutex);
    loadDefaultsLocked();
}

// The caller must hold m_mutex. Both maps are emptied first, so a missing or unreadable list
// leaves no stale settings behind, and a reload drops earlier overrides and setValue changes. With
// no defaults, loadOverrides recognises just the keys in the declared table.
void BuildSettings::loadDefaultsLocked() {
    m_values.clear();
    m_defaults.clear();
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
    // This copy stays as packaged while m_values changes, so a later override is still judged by
    // the default's type and not by whatever replaced it.
    m_defaults = m_values;
}

void BuildSettings::reload() {
    std::lock_guard lock(m_mutex);
    loadDefaultsLocked();
}

// Merges a settings file in two passes: the first checks the entries, the second stores them. A
// refusal in the first pass returns before anything is written, so a bad entry cannot leave the
// file half applied. Keys absent from the file keep their current values.
bool BuildSettings::loadOverrides(const std::filesystem::path& plist, std::string* error) {
    std::string why;
    auto value = PropertyList::readFile(plist, &why);
    if (!value || !value->isDictionary()) {
        if (error) *error = value ? "the settings file is not a dictionary" : why;
        return false;
    }
    // The file is read before locking, so slow disk access does not hold up readers. The lock then
    // covers both passes, and no other thread sees a partly merged set.
    std::lock_guard lock(m_mutex);
    const auto& overrides = *value->asDictionary();
    for (const auto& [key, v] : overrides) {
        std::optional<SettingKind> kind;
        // A declared kind says more than a packaged default's type (a number's range).
        if (auto declared = declaredSettingKinds().find(key); declared != declaredSettingKinds().end())
            kind = declared->second;
        else if (auto it = m_defaults.find(key); it != m_defaults.end())
            kind = settingKindOf(it->second);
        if (!kind) {
            log::warning("BuildSettings: the setting " + log::quoted(key) + " is not one this build knows");
            // An unknown key is not an error. It skips the checks, and the second loop stores it
            // with the others.
            continue;
        }
        if (auto wrong = settingKindMismatch(*kind, v); !wrong.empty()) {
            if (error)
                *error = "the setting " + key + " must be " + settingKindName(*kind) + " (" + wrong + ")";
            return false;
        }
        // The kind is checked first, so the address test gets a value of the expected type. When
        // it refuses, it has already filled in the error.
        if (namesServer(key) && !isAcceptableServerURL(key, v.toString(), error)) return false;
    }
    for (const auto& [key, v] : overrides)
        m_values[key] = v;
    return true;
}

// Lists the settings whose overrides must pass isAcceptableServerURL. A new server setting has to
// be added here, or its address is checked for type alone.
bool BuildSettings::namesServer(const std::string& key) {
    return key == kStoreLookupBaseURL || key == kContentHostBaseURL || key == kObjectStorageBaseURL ||
           key == kMoreAppsImageFolderURL || key == kPhotoFeedAPIBaseURL;
}

bool BuildSettings::isAcceptableServerURL(const std::string& key, const std::string& text,
                                          std::string* error) {
    // Empty text is accepted, so an override can blank out a server setting.
    if (text.empty()) return true;
    auto url = URL::parse(text);
    // Parsing alone is not enough: a host is required too. Any host will do with https, while http
    // passes for a loopback host and fails for others.
    const bool ok = url && !url->host().empty() &&
                    (url->scheme() == "https" || (url->scheme() == "http" && url->hasLoopbackHost()));
    if (!ok && error)
        *error = "the setting " + key +
                 " must be an https address (plain http only on a loopback address such as 127.0.0.1)";
    return ok;
}

// Null removes the key, after which contains is false and value returns a null Value. The kind and
// address checks of loadOverrides are not applied here, and the packaged defaults stay as they
// were.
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
    // Returned by value, so the result does not depend on the map once the lock is released.
    return it == m_values.end() ? Value() : it->second;
}

std::string BuildSettings::string(const std::string& key) const {
    // The lock is taken inside value, so this and the other typed getters must not be called with
    // m_mutex held.
    return value(key).toString();
}

std::int64_t BuildSettings::integer(const std::string& key) const {
    return value(key).toInt();
}

// Elements that are not strings are skipped, so the result can be shorter than the stored list. A
// missing key or a value that is not a list gives an empty result.
std::vector<std::string> BuildSettings::strings(const std::string& key) const {
    std::vector<std::string> out;
    auto v = value(key);
    if (auto a = v.asArray())
        for (const auto& e : *a)
            if (e.isString()) out.push_back(*e.asString());
    return out;
}

// Tests presence alone: a key holding an empty string still counts.
bool BuildSettings::contains(const std::string& key) const {
    std::lock_guard lock(m_mutex);
    return m_values.count(key) != 0;
}

} // namespace platform::services
