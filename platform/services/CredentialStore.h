#pragma once
// Secrets the app keeps between launches (tokens, passwords), by service and account, in
// one file that only the user can read: <Library>/Credentials/credentials.json, mode 0600
// inside a 0700 folder, written atomically (the temporary file is 0600 from its creation).
// Values are never logged. A file that cannot be read is set aside and the store starts
// empty. The path follows the sandbox root. Thread-safe.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace platform::services {

class CredentialStore {
public:
    static CredentialStore& shared();

    // False (with `error`) when the file cannot be written; the old file stays.
    bool set(const std::string& service, const std::string& account, const std::string& secret,
             std::string* error = nullptr);
    std::optional<std::string> get(const std::string& service, const std::string& account) const;
    bool remove(const std::string& service, const std::string& account, std::string* error = nullptr);

    static std::filesystem::path filePath();

private:
    mutable std::mutex m_mutex;
};

} // namespace platform::services
