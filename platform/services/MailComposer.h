#pragma once
// The mail composer stand-in. Whether mail can be sent is a host setting (default yes).
// compose() writes a real RFC 5322 message (multipart/mixed: the HTML body, then each
// attachment, all base64) to <Library>/Outbox/<UUID>.eml atomically, where a mail client or
// a test can pick it up. Addresses are checked and header text is encoded, so nothing the
// caller passes can add headers. Message contents are never logged.

#include "platform/foundation/Value.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::services {

struct MailAttachment {
    foundation::Data data;
    std::string mimeType; // "image/jpeg"
    std::string fileName;
};

class MailComposer {
public:
    static bool canSendMail();
    static void setCanSendMail(bool can);
    static void setFromAddress(const std::string& address);

    // The written message's path, or nullopt with `error` (nothing written) when mail
    // cannot be sent, an address is not valid, or the file cannot be written.
    static std::optional<std::filesystem::path>
    compose(const std::vector<std::string>& to, const std::string& subject, const std::string& htmlBody,
            const std::vector<MailAttachment>& attachments, std::string* error = nullptr);
    // The message text compose() writes; nullopt with `error` when an address is not valid.
    static std::optional<std::string> message(const std::vector<std::string>& to, const std::string& subject,
                                              const std::string& htmlBody,
                                              const std::vector<MailAttachment>& attachments,
                                              std::string* error = nullptr);

    static std::filesystem::path outboxDirectory();
    static std::vector<std::filesystem::path> composedMessages();
    static void reset();

    static bool isValidAddress(const std::string& address);
};

} // namespace platform::services
