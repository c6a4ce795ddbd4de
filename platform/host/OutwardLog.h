#pragma once
// What the app sends outside itself in a headless run: every URL opened outward and every
// store product sheet's parameters, one JSON object a line in the sandbox's
// Library/Logs/outward.jsonl, so scripted walks can check where a tap would have taken
// the user. URLs are written as the log writes them (no user, password or fragment, the
// query as "?…"), at most kMaxURLBytes of each.
//   {"kind": "url", "url": "https://..."}
//   {"kind": "productSheet", "parameters": {"id": "...", "ct": "...", "pt": "..."}}

#include "platform/foundation/Value.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace platform::host {

class OutwardLog {
public:
    static constexpr std::size_t kMaxURLBytes = 2048;

    static std::filesystem::path path();
    // Starts recording into path() for the rest of the run.
    static void install();
    static void uninstall();

    static void recordURL(const std::string& url);
    static void recordProductSheet(const foundation::Dictionary& parameters);
};

} // namespace platform::host
