/*
 * Turns the desktop's language variables into identifiers. Both entry points pass what they read
 * through identifierOf, which cuts off codeset and modifier, and fall back to US English when
 * nothing usable is left. The environment is read afresh on each call.
 */
#include "platform/foundation/Locale.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace platform::foundation {

namespace {

// "de_AT.UTF-8@euro" → "de_AT"; "" for no choice.
std::string identifierOf(std::string value) {
    if (auto cut = value.find_first_of(".@"); cut != std::string::npos) value.resize(cut);
    if (value.empty() || value == "C" || value == "POSIX") return {};
    // One unexpected character discards the whole value: "de/AT" gives "", and the caller moves on
    // to its next candidate.
    for (char c : value)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return {};
    return value;
}

std::string environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string localeSetting() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (auto id = identifierOf(environment(name)); !id.empty()) return id;
    return {};
}

} // namespace

std::vector<std::string> Locale::preferredLanguages() {
    std::vector<std::string> out;
    std::istringstream list(environment("LANGUAGE"));
    for (std::string item; std::getline(list, item, ':');)
        if (auto id = identifierOf(item); !id.empty()) {
            for (auto& c : id)
                if (c == '_') c = '-';
            out.push_back(id);
        }
    // Nothing usable in LANGUAGE, so the single locale setting stands in: LANG=de_AT.UTF-8 gives
    // "de-AT".
    if (out.empty()) {
        auto id = localeSetting();
        for (auto& c : id)
            if (c == '_') c = '-';
        out.push_back(id.empty() ? "en-US" : id);
    }
    return out;
}

std::string Locale::currentLocaleIdentifier() {
    auto id = localeSetting();
    return id.empty() ? "en_US" : id;
}

} // namespace platform::foundation
