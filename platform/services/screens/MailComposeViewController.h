#pragma once
// The mail compose sheet: the recipients, the subject, the body as editable text, each
// attachment's thumbnail (images) and file name, "Cancel" and "Send". The user writes the
// message in the body; Send writes it through MailComposer::compose into the outbox (the
// caller's HTML as it stands when the body was not touched, else the typed text as HTML
// paragraphs) and finishes as sent; Cancel writes nothing and finishes as cancelled.
// Nothing is written before the user taps Send. Recipients and subject are the caller's.

#include "platform/services/MailComposer.h"
#include "platform/ui/ViewController.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class Button;
class Label;
class TextView;
} // namespace platform::ui

namespace platform::services {

enum class MailComposeResult { Cancelled, Sent, Failed };

class MailComposeViewController : public ui::ViewController {
public:
    static constexpr const char* kSendTitle = "Send";
    static constexpr const char* kCancelTitle = "Cancel";

    MailComposeViewController(std::vector<std::string> to, std::string subject, std::string htmlBody,
                              std::vector<MailAttachment> attachments);
    static std::shared_ptr<MailComposeViewController> create(std::vector<std::string> to, std::string subject,
                                                             std::string htmlBody,
                                                             std::vector<MailAttachment> attachments);
    std::string className() const override { return "MFMailComposeViewController"; }

    // Runs once, when the user has sent or cancelled (the sheet is still shown then).
    std::function<void(MailComposeViewController&, MailComposeResult)> onFinish;

    MailComposeResult send();
    void cancel();
    // The message written by Send (empty before, or when it failed).
    const std::filesystem::path& writtenMessage() const { return m_written; }

    // The HTML body as the sheet shows it: tags dropped, a line per paragraph or break.
    static std::string plainText(const std::string& html);
    // Typed text as HTML: a paragraph per line (an empty line an empty paragraph), with
    // '&', '<' and '>' escaped so that nothing typed becomes markup.
    static std::string htmlFromText(const std::string& text);
    // The body the user is writing; Send uses what it holds then.
    std::shared_ptr<ui::TextView> bodyView() const { return m_body; }

    void loadView() override;
    void viewWillLayoutSubviews() override;

private:
    void finish(MailComposeResult result);

    std::vector<std::string> m_to;
    std::string m_subject, m_html;
    std::vector<MailAttachment> m_attachments;
    std::filesystem::path m_written;
    bool m_finished = false;
    ui::ViewPtr m_bar, m_fields, m_attachmentRow;
    std::shared_ptr<ui::Button> m_cancel, m_send;
    std::shared_ptr<ui::Label> m_title, m_toLabel, m_subjectLabel;
    std::shared_ptr<ui::TextView> m_body;
    std::string m_initialBody; // the body's text as shown before any typing
};

} // namespace platform::services
