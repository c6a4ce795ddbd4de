#pragma once
// The user's language and region, read from the environment as the desktop sets them
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG). "C" and "POSIX" mean no choice: English (US).

#include <string>
#include <vector>

namespace platform::foundation {

class Locale {
public:
    // Language tags in the user's order ("de-AT", "en"); never empty.
    static std::vector<std::string> preferredLanguages();
    // The current locale's identifier ("de_AT").
    static std::string currentLocaleIdentifier();
};

} // namespace platform::foundation
