/*
 * Sends m_content as a mail through a compose sheet. presentOn builds the sheet, shows it and
 * reports true to the completion only when the result is Sent; isComponentEnabled tells beforehand
 * whether mail can be sent.
 */
#include "vrnkit/EmailShare.h"

#include "platform/foundation/Log.h"
#include "platform/services/MailComposer.h"
#include "platform/services/screens/MailComposeViewController.h"

namespace vrnkit {

using platform::services::MailComposer;
using platform::services::MailComposeResult;
using platform::services::MailComposeViewController;

bool EmailShare::isComponentEnabled() const {
    return MailComposer::canSendMail();
}

void EmailShare::presentOn(platform::ui::ViewController* presenter, std::function<void(bool)> completion) {
    // Without a presenter or the means to send mail, false is reported at once and no sheet is
    // made.
    if (!presenter || !MailComposer::canSendMail()) {
        if (completion) completion(false);
        return;
    }
    std::vector<platform::services::MailAttachment> attachments;
    if (m_content.dataAttachment)
        attachments.push_back({*m_content.dataAttachment, m_content.mimeTypeString(), m_content.fileName});
    auto sheet = MailComposeViewController::create(m_content.strRecipients, m_content.strSubject,
                                                   m_content.strMessageBody, std::move(attachments));
    // Captures completion by value and not this, so the report does not depend on the EmailShare
    // still existing.
    sheet->onFinish = [completion](MailComposeViewController& s, MailComposeResult result) {
        bool sent = result == MailComposeResult::Sent;
        if (result == MailComposeResult::Failed) platform::foundation::log::warning("Mail not sent");
        // While the sheet is presented, the report waits for its dismissal, so the caller can
        // present a screen of its own next; otherwise it comes straight away.
        if (s.presentingViewController())
            s.dismissViewController(true, [completion, sent] {
                if (completion) completion(sent);
            });
        else if (completion)
            completion(sent);
    };
    m_sheet = sheet;
    presenter->presentViewController(sheet, true);
}

} // namespace vrnkit
