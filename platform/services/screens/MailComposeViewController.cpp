/*
 * Runs a compose sheet from construction to a single result. loadView builds the fields, the
 * editable body and the attachment tiles, and remembers the body text as first shown. send
 * compares the body with that text to choose the HTML to write, then hands it to MailComposer.
 * Both send and cancel end in finish, which marks the sheet as finished and reports the result.
 * The static plainText and htmlFromText convert the body in the two directions.
 */
#include "platform/services/screens/MailComposeViewController.h"
#include "platform/ui/Device.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

#include <algorithm>
#include <cctype>

namespace platform::services {

namespace log = foundation::log;
using graphics::Color;
using graphics::Font;
using graphics::Rect;

namespace {
constexpr double kMailBarHeight = 50;
constexpr double kMailFieldHeight = 44;
constexpr double kMailThumbSize = 64;
constexpr double kMailBodyHeight = 160;
const Color kMailTint(0, 0.48, 1);

// Takes each character as unsigned char because std::tolower is undefined for negative values
// other than EOF, which a plain char can hold for non-ASCII bytes.
std::string lowerCased(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Adds the separator only when there is text before it: a and b give "a, b", and an empty list
// gives an empty string.
std::string joinedAddresses(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts)
        out += (out.empty() ? "" : ", ") + p;
    return out;
}
} // namespace

MailComposeViewController::MailComposeViewController(std::vector<std::string> to, std::string subject,
                                                     std::string htmlBody,
                                                     std::vector<MailAttachment> attachments)
    : m_to(std::move(to)), m_subject(std::move(subject)), m_html(std::move(htmlBody)),
      m_attachments(std::move(attachments)) {
    // A sheet on a phone; on a pad, where a sheet would leave the screen behind it open to
    // touches beside it, the whole screen.
    modalPresentationStyle = ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad
                                 ? ui::ModalPresentationStyle::FullScreen
                                 : ui::ModalPresentationStyle::PageSheet;
}

std::shared_ptr<MailComposeViewController>
MailComposeViewController::create(std::vector<std::string> to, std::string subject, std::string htmlBody,
                                  std::vector<MailAttachment> attachments) {
    return ui::make<MailComposeViewController>(std::move(to), std::move(subject), std::move(htmlBody),
                                               std::move(attachments));
}

// Goes through the HTML once, copying text, dropping tags and decoding four entities. Other
// entities, such as &quot;, stay as they are written.
std::string MailComposeViewController::plainText(const std::string& html) {
    std::string out;
    for (std::size_t i = 0; i < html.size();) {
        if (html[i] == '<') {
            auto end = html.find('>', i);
            // A '<' with no '>' after it ends the conversion: the text before it is kept and the
            // rest is dropped.
            if (end == std::string::npos) break;
            // Letter case does not matter, but the rest of the tag must match exactly: a br tag
            // that carries attributes adds no new line.
            auto tag = lowerCased(html.substr(i + 1, end - i - 1));
            // A paragraph's end or a break starts a new line; other tags leave no trace.
            if (tag == "br" || tag == "br/" || tag == "br /" || tag == "/p") out += '\n';
            i = end + 1;
            continue;
        }
        // An entity is consumed whole and its result is not scanned again, so &amp;lt; becomes the
        // text &lt; and not '<'.
        if (html.compare(i, 5, "&amp;") == 0) {
            out += '&';
            i += 5;
        } else if (html.compare(i, 4, "&lt;") == 0) {
            out += '<';
            i += 4;
        } else if (html.compare(i, 4, "&gt;") == 0) {
            out += '>';
            i += 4;
        } else if (html.compare(i, 6, "&nbsp;") == 0) {
            out += ' ';
            i += 6;
        } else {
            out += html[i++];
        }
    }
    return out;
}

// Collects escaped characters in line and closes a paragraph at each newline. An a, two newlines
// and a b give three paragraphs: a, an empty one holding a break, and b.
std::string MailComposeViewController::htmlFromText(const std::string& text) {
    std::string out, line;
    auto paragraph = [&] {
        out += line.empty() ? "<p><br></p>" : "<p>" + line + "</p>";
        line.clear();
    };
    for (char c : text) {
        switch (c) {
        case '\n':
            paragraph();
            break;
        // Dropped so that a CR LF pair counts as one line end; a CR on its own disappears without
        // starting a line.
        case '\r':
            break;
        case '&':
            line += "&amp;";
            break;
        case '<':
            line += "&lt;";
            break;
        case '>':
            line += "&gt;";
            break;
        default:
            line += c;
        }
    }
    // Writes out a last line that has no newline after it. Text that ends in a newline gets no
    // extra paragraph, while empty text still gives one empty paragraph.
    if (!line.empty() || out.empty()) paragraph();
    return out;
}

MailComposeResult MailComposeViewController::send() {
    // A finished sheet neither writes nor reports again; the caller just gets Failed.
    if (m_finished) return MailComposeResult::Failed;
    std::string error;
    // The caller's HTML goes out as it stands unless the user wrote in the body.
    const bool edited = m_body && m_body->text() != m_initialBody;
    // The test compares text, so typing something and then restoring it counts as untouched.
    // Before the view is loaded m_body is null, and the caller's HTML is used then too.
    const std::string html = edited ? htmlFromText(m_body->text()) : m_html;
    if (m_body) m_body->resignFirstResponder();
    auto written = MailComposer::compose(m_to, m_subject, html, m_attachments, &error);
    if (!written) {
        log::warning("Mail compose sheet: the message could not be written: " + error);
        // A failed write finishes the sheet as well, so send cannot be tried again on the same
        // one.
        finish(MailComposeResult::Failed);
        return MailComposeResult::Failed;
    }
    // Stored before finish, so that the onFinish handler can already read writtenMessage.
    m_written = *written;
    finish(MailComposeResult::Sent);
    return MailComposeResult::Sent;
}

void MailComposeViewController::cancel() {
    if (!m_finished) finish(MailComposeResult::Cancelled);
}

// The flag is set first, so a handler that calls send or cancel again causes no second report.
// When onFinish is set, dismissing the sheet is left to it; otherwise the sheet dismisses itself
// if it is presented.
void MailComposeViewController::finish(MailComposeResult result) {
    m_finished = true;
    // Keeps the sheet alive while the handler runs, even if the handler drops the last other
    // reference. The sheet must be owned by a shared_ptr for this.
    auto self = std::static_pointer_cast<MailComposeViewController>(shared_from_this());
    if (onFinish)
        onFinish(*self, result);
    else if (presentingViewController())
        dismissViewController(true);
}

void MailComposeViewController::loadView() {
    auto root = ui::View::create(Rect({0, 0}, screenSize()));
    root->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    root->setBackgroundColor(Color::white());
    root->accessibilityIdentifier = "mailComposeSheet";
    // Weak, because the buttons are held by this controller and their actions would otherwise hold
    // it in turn.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto self = [weakSelf] { return std::static_pointer_cast<MailComposeViewController>(weakSelf.lock()); };

    m_bar = ui::View::create();
    m_bar->setBackgroundColor(Color::white(0.97));
    root->addSubview(m_bar);
    m_cancel = ui::Button::create(ui::ButtonType::System);
    m_cancel->setTitle(kCancelTitle);
    m_cancel->setTitleColor(kMailTint);
    m_cancel->accessibilityIdentifier = kCancelTitle;
    m_cancel->addTarget(
        [self](ui::Control&) {
            if (auto s = self()) s->cancel();
        },
        ui::ControlEventTouchUpInside);
    m_bar->addSubview(m_cancel);
    m_title = ui::Label::create(m_subject.empty() ? "New Message" : m_subject);
    m_title->setFont(Font::boldSystemFont(17));
    m_title->setTextAlignment(ui::TextAlignment::Center);
    m_bar->addSubview(m_title);
    m_send = ui::Button::create(ui::ButtonType::System);
    m_send->setTitle(kSendTitle);
    m_send->setTitleColor(kMailTint);
    m_send->setFont(Font::boldSystemFont(17));
    m_send->accessibilityIdentifier = kSendTitle;
    m_send->addTarget(
        [self](ui::Control&) {
            if (auto s = self()) s->send();
        },
        ui::ControlEventTouchUpInside);
    m_bar->addSubview(m_send);

    m_fields = ui::View::create();
    root->addSubview(m_fields);
    // Adds a label with caption and value to m_fields, which must exist by now, and returns it so
    // that it can be placed at layout.
    auto field = [&](const std::string& caption, const std::string& value, const std::string& id) {
        auto l = ui::Label::create(caption + " " + value);
        l->setFont(Font::systemFont(15));
        l->setTextColor(Color::white(0.15));
        l->accessibilityIdentifier = id;
        m_fields->addSubview(l);
        return l;
    };
    m_toLabel = field("To:", joinedAddresses(m_to), "mailTo");
    m_subjectLabel = field("Subject:", m_subject, "mailSubject");

    // The caller's empty paragraphs are room to write in, not text: the body starts with
    // what they say, without the blank lines around it.
    m_initialBody = plainText(m_html);
    // The trimming must come before the text goes into the view: send compares the view's text
    // with m_initialBody, and a difference would count as an edit.
    while (!m_initialBody.empty() && (m_initialBody.back() == '\n' || m_initialBody.back() == ' '))
        m_initialBody.pop_back();
    while (!m_initialBody.empty() && (m_initialBody.front() == '\n' || m_initialBody.front() == ' '))
        m_initialBody.erase(m_initialBody.begin());
    m_body = ui::TextView::create();
    m_body->setText(m_initialBody);
    // Makes the filled-in text the starting point, so that undo cannot go back to before it was
    // set.
    m_body->clearUndoHistory();
    m_body->font = Font::systemFont(15);
    m_body->textColor = Color::white(0.1);
    m_body->editable = true;
    m_body->accessibilityIdentifier = "mailBody";
    root->addSubview(m_body);

    m_attachmentRow = ui::View::create();
    root->addSubview(m_attachmentRow);
    double x = 0;
    for (const auto& a : m_attachments) {
        // Tiles are 96 wide and 104 apart, which leaves gaps of 8: the third one starts at x 208.
        auto tile = ui::View::create(Rect(x, 0, 96, kMailThumbSize + 24));
        tile->accessibilityIdentifier = a.fileName;
        graphics::ImagePtr thumb;
        // rfind from position 0 tests for a prefix. Other types, and images that do not decode,
        // leave the tile with its plain grey square above the file name.
        if (a.mimeType.rfind("image/", 0) == 0) {
            auto decoded = graphics::ImageCodec::decode(a.data.data(), a.data.size());
            thumb = decoded.image;
        }
        auto iv = std::make_shared<ui::ImageView>(
            Rect((96 - kMailThumbSize) / 2, 0, kMailThumbSize, kMailThumbSize));
        iv->contentMode = ui::ContentMode::ScaleAspectFit;
        iv->setBackgroundColor(Color::white(0.92));
        if (thumb) iv->setImage(thumb);
        tile->addSubview(iv);
        auto name = ui::Label::create(a.fileName, Rect(0, kMailThumbSize + 4, 96, 18));
        name->setFont(Font::systemFont(12));
        name->setTextAlignment(ui::TextAlignment::Center);
        tile->addSubview(name);
        m_attachmentRow->addSubview(tile);
        x += 104;
    }
    setView(root);
}

void MailComposeViewController::viewWillLayoutSubviews() {
    auto root = viewIfLoaded();
    // The sheet can be asked to lay out before loadView has made its views; there is nothing to
    // place then.
    if (!root || !m_bar) return;
    const auto b = root->bounds();
    m_bar->setFrame(Rect(0, 0, b.width(), kMailBarHeight));
    m_cancel->setFrame(Rect(8, 5, 76, kMailBarHeight - 10));
    m_send->setFrame(Rect(b.width() - 84, 5, 76, kMailBarHeight - 10));
    // Margins of 90 on both sides keep the title centred and clear of the buttons, whose inner
    // edges lie 84 from the sides.
    m_title->setFrame(Rect(90, 5, b.width() - 180, kMailBarHeight - 10));
    m_fields->setFrame(Rect(16, kMailBarHeight, b.width() - 32, 2 * kMailFieldHeight));
    m_toLabel->setFrame(Rect(0, 0, b.width() - 32, kMailFieldHeight));
    m_subjectLabel->setFrame(Rect(0, kMailFieldHeight, b.width() - 32, kMailFieldHeight));
    // The parts stack downwards at fixed heights: the bar from 0 to 50, the fields to 138, the
    // body from 146 to 306 and the attachments from 314.
    const double bodyTop = kMailBarHeight + 2 * kMailFieldHeight + 8;
    m_body->setFrame(Rect(12, bodyTop, b.width() - 24, kMailBodyHeight));
    m_attachmentRow->setFrame(Rect(16, bodyTop + kMailBodyHeight + 8, b.width() - 32, kMailThumbSize + 24));
}

} // namespace platform::services
