/*
 * Drives the mail sheet as a user would, with touches and typed text, then reads back the message
 * file that sending writes. The body view starts from the caller's HTML: once edited, its text is
 * turned into paragraphs, and if left alone the HTML goes out unchanged. Tests present the sheet
 * first, since taps need a laid-out window.
 */
#include "../ServicesTestSupport.h"
#include "platform/foundation/Base64.h"
#include "platform/services/MailComposer.h"
#include "platform/services/screens/MailComposeViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "tests/support/platform/MailMessageReader.h"

using namespace platform::foundation;
using namespace platform::services;
namespace ui = platform::ui;

namespace {

class MailComposeSheetTest : public services_test::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        ui::Application::shared().resetForTesting();
        MailComposer::reset();
    }
    void TearDown() override {
        // Releases the window, and with it the sheet, before the shared application state it was
        // registered with is reset.
        m_window.reset();
        MailComposer::reset();
        ui::Application::shared().resetForTesting();
        ServicesTest::TearDown();
    }
    // The sheet presented over a plain screen, laid out and on screen.
    std::shared_ptr<MailComposeViewController> present(const std::string& html) {
        auto root = ui::ViewController::create();
        m_window = ui::Window::create();
        m_window->setRootViewController(root);
        m_window->makeKeyAndVisible();
        auto sheet = MailComposeViewController::create({"support@newtintora.example"}, "Feedback", html, {});
        root->presentViewController(sheet, false);
        // Gives the presentation time to finish; the layout pass after it gives the views the
        // frames that taps rely on.
        advance(1);
        m_window->layoutIfNeededRecursive();
        return sheet;
    }
    // The null target converts the point to window coordinates, which injectTouch works in. Time
    // passes between touch down and up so that they arrive as separate events.
    void tapAtMiddle(const ui::View& v) {
        auto p = v.convertPointTo({v.bounds().width() / 2, v.bounds().height() / 2}, nullptr);
        m_window->injectTouch(1, ui::TouchPhase::Began, p);
        advance(0.05);
        m_window->injectTouch(1, ui::TouchPhase::Ended, p);
        advance(0.1);
    }
    // Returns the decoded first part of the message. Base64 bodies are wrapped over several lines,
    // so line breaks are removed before decoding. An unreadable file, a message without parts and
    // bad base64 all give an empty string.
    static std::string writtenHtml(const std::filesystem::path& file) {
        auto bytes = Sandbox::readFile(file);
        if (!bytes) return {};
        auto [headers, parts] = platform_test::parseMailMessage(std::string(bytes->begin(), bytes->end()));
        if (parts.empty()) return {};
        auto body = parts[0].body;
        std::erase_if(body, [](char c) { return c == '\r' || c == '\n'; });
        auto html = Base64::decode(body);
        return html ? std::string(html->begin(), html->end()) : std::string();
    }
    ui::WindowPtr m_window;
};

TEST_F(MailComposeSheetTest, TheUserWritesTheBodyByTappingItAndTypingAndSendWritesWhatWasTyped) {
    auto sheet = present("<p><br></p><p><br></p>");
    auto body = sheet->bodyView();
    ASSERT_TRUE(body);
    // The caller's empty paragraphs are room to write in: the body starts empty.
    EXPECT_EQ(body->text(), "");
    tapAtMiddle(*body);
    ASSERT_EQ(ui::Responder::currentFirstResponder(), body.get())
        << "a tap on the body gives it the keyboard";
    // The two separate line breaks leave an empty line between the paragraphs, which the sent HTML
    // shows as <p><br></p>.
    for (const char* piece : {"The crop <tool> & ", "the \"Save\" button", "\n", "\n", "Thanks"})
        ui::Responder::currentFirstResponder()->insertText(piece);
    // Typed lines cannot add headers: the body travels base64-encoded inside its own part.
    ui::Responder::currentFirstResponder()->insertText("\r\nBcc: evil@example.com");

    ASSERT_EQ(sheet->send(), MailComposeResult::Sent);
    // The characters <, > and & are escaped while quotes stay as typed. The typed "\r\n" ends one
    // paragraph, not two, so the Bcc line directly follows "Thanks" as plain body text.
    EXPECT_EQ(writtenHtml(sheet->writtenMessage()),
              "<p>The crop &lt;tool&gt; &amp; the \"Save\" button</p><p><br></p><p>Thanks</p>"
              "<p>Bcc: evil@example.com</p>");
    auto bytes = Sandbox::readFile(sheet->writtenMessage());
    auto [headers, parts] = platform_test::parseMailMessage(std::string(bytes->begin(), bytes->end()));
    EXPECT_FALSE(headers.count("Bcc"));
    EXPECT_EQ(headers["Subject"], "Feedback");
}

TEST_F(MailComposeSheetTest, AnUntouchedBodySendsTheCallersHtmlAsItStands) {
    for (const std::string html : {"<p><br></p><p><br></p>", "<p>Device: Phone</p>"}) {
        // The loop presents two sheets in one test, so the composer's state from the first is
        // dropped before the second.
        MailComposer::reset();
        auto sheet = present(html);
        ASSERT_EQ(sheet->send(), MailComposeResult::Sent);
        // The first sample shows as an empty body, yet its two blank paragraphs are still sent, so
        // display and sending treat it differently.
        EXPECT_EQ(writtenHtml(sheet->writtenMessage()), html);
    }
}

} // namespace
