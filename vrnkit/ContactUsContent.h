/*
 * Holds the parts of one mail as plain values; the setters move their arguments in and check
 * nothing, and the fields can also be used directly.
 */
#pragma once
// A mail to send: recipients, subject, HTML body and one optional attachment.

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace vrnkit {

enum ContactUsMimeType { ContactUsMimeTypeNone = 0, ContactUsMimeTypeJPEG = 1 };

class ContactUsContent {
public:
    void setStrRecipients(std::vector<std::string> recipients) { strRecipients = std::move(recipients); }
    void setStrSubject(std::string subject) { strSubject = std::move(subject); }
    void setStrMessageBody(std::string body) { strMessageBody = std::move(body); }
    // Passing std::nullopt removes the attachment.
    void setDataAttachment(std::optional<platform::foundation::Data> data) {
        dataAttachment = std::move(data);
    }
    void setMimeType(int type) { mimeType = type; }
    void setFileName(std::string name) { fileName = std::move(name); }
    // "image/jpeg" for JPEG, "application/octet-stream" otherwise.
    std::string mimeTypeString() const;

    std::vector<std::string> strRecipients;
    std::string strSubject;
    std::string strMessageBody;
    std::optional<platform::foundation::Data> dataAttachment;
    // Kept as an int, so it can hold values outside the enum; mimeTypeString treats those as not
    // JPEG.
    int mimeType = ContactUsMimeTypeNone;
    std::string fileName;
};

} // namespace vrnkit
