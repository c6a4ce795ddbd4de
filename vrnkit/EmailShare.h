#pragma once
// An action component that sends the mail of a ContactUsContent through the mail compose
// sheet. The caller keeps the component while it is shown. Nothing is written before the
// user taps Send on the sheet.

#include "vrnkit/ContactUsContent.h"

#include <functional>
#include <memory>

namespace platform::ui {
class ViewController;
}
namespace platform::services {
class MailComposeViewController;
}

namespace vrnkit {

class EmailShare {
public:
    explicit EmailShare(ContactUsContent content) : m_content(std::move(content)) {}
    virtual ~EmailShare() = default;

    // False when the device cannot send mail.
    bool isComponentEnabled() const;
    // Shows the compose sheet over `presenter`; once the user sent or cancelled, the sheet is
    // dismissed and `completion` gets whether the mail was sent. Without a presenter, or
    // when mail cannot be sent, nothing is shown and the completion gets false.
    void presentOn(platform::ui::ViewController* presenter, std::function<void(bool sent)> completion = {});

    const ContactUsContent& content() const { return m_content; }
    // The sheet while it is shown.
    std::shared_ptr<platform::services::MailComposeViewController> composer() const { return m_sheet.lock(); }

private:
    ContactUsContent m_content;
    std::weak_ptr<platform::services::MailComposeViewController> m_sheet;
};

} // namespace vrnkit
