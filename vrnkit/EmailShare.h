#pragma once
// An action component that sends the mail of a ContactUsContent through the mail
// composer. The caller keeps the component while it is shown.

#include "vrnkit/ContactUsContent.h"

#include <functional>

namespace platform::ui {
class ViewController;
}

namespace vrnkit {

class EmailShare {
public:
    explicit EmailShare(ContactUsContent content) : m_content(std::move(content)) {}
    virtual ~EmailShare() = default;

    // False when the device cannot send mail.
    bool isComponentEnabled() const;
    // Shows the composer over `presenter`; `completion` gets whether the mail was sent.
    void presentOn(platform::ui::ViewController* presenter, std::function<void(bool sent)> completion = {});

    const ContactUsContent& content() const { return m_content; }

private:
    ContactUsContent m_content;
};

} // namespace vrnkit
