#include "vrnkit/EmailShare.h"

#include "platform/foundation/Log.h"
#include "platform/services/MailComposer.h"

namespace vrnkit {

bool EmailShare::isComponentEnabled() const {
    return platform::services::MailComposer::canSendMail();
}

void EmailShare::presentOn(platform::ui::ViewController*, std::function<void(bool)> completion) {
    using platform::services::MailComposer;
    bool sent = false;
    if (MailComposer::canSendMail()) {
        std::vector<platform::services::MailAttachment> attachments;
        if (m_content.dataAttachment)
            attachments.push_back(
                {*m_content.dataAttachment, m_content.mimeTypeString(), m_content.fileName});
        std::string error;
        // The composer stand-in takes the mail as the user would send it, into the outbox.
        sent = MailComposer::compose(m_content.strRecipients, m_content.strSubject, m_content.strMessageBody,
                                     attachments, &error)
                   .has_value();
        if (!sent) platform::foundation::log::warning("Mail not sent: " + error);
    }
    if (completion) completion(sent);
}

} // namespace vrnkit
