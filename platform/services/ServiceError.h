#pragma once
// The error a service hands to a completion: a domain naming the service, a code that
// callers may switch on, and a readable description that never carries user data or
// secrets.

#include <string>

namespace platform::services {

struct ServiceError {
    std::string domain;
    int code = 0;
    std::string localizedDescription;

    std::string debugDescription() const {
        return domain + " (" + std::to_string(code) + "): " + localizedDescription;
    }
};

} // namespace platform::services
