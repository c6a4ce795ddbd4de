#pragma once
// The error value every layer hands up: a domain naming the part of the system that failed,
// a code that domain defines, and a message for a developer log (never user data or secrets).
// A layer with its own list of codes keeps that list typed for its callers to branch on and
// turns its error into this value where it leaves the layer (`error()`).

#include <string>

namespace platform::foundation {

struct Error {
    std::string domain;
    int code = 0;
    std::string message;

    // "domain (code): message", for logs.
    std::string description() const { return domain + " (" + std::to_string(code) + "): " + message; }

    bool operator==(const Error&) const = default;
};

} // namespace platform::foundation
