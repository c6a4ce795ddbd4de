/*
 * Builds a MIME mail as text and stores it as a file in the outbox. Composing checks the host
 * setting, has the text built and writes it, then records the path; a failure at one step ends the
 * call before the next. The helpers each make one piece of text fit for its place in a header or
 * body. Settings and the record of written files share one mutex, which is held only for short
 * reads and updates.
 */
#include "platform/services/MailComposer.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/WallClock.h"

#include <cmath>
#include <ctime>
#include <mutex>

namespace platform::services {

using namespace platform::foundation;

namespace {

// Shared by all callers and created on first use. The mutex is not recursive, so a method holding
// it must not call another that locks it.
struct MailComposerState {
    std::mutex mutex;
    bool canSend = true;
    std::string from = "NewTintora <newtintora@localhost>";
    std::vector<std::filesystem::path> composed;
};
MailComposerState& mailComposerState() {
    static MailComposerState s;
    return s;
}

const char* kCRLF = "\r\n";

bool isPrintableAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

// Splits the encoded text into lines of 76 characters, the MIME limit. 100 bytes encode to 136
// characters, giving lines of 76 and 60; empty data gives no line at all.
std::string base64Lines(const Data& data) {
    auto text = Base64::encode(data);
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 76) {
        out += text.substr(i, 76);
        out += kCRLF;
    }
    return out;
}

// RFC 2047 encoded words of at most 45 bytes of UTF-8 each, never splitting a character.
std::string encodeHeaderText(const std::string& text) {
    // CR and LF count as not printable, so a subject with a line break is encoded and cannot start
    // a new header. Long ASCII text is encoded as well, because that form can be folded over
    // several lines.
    if (isPrintableAscii(text) && text.size() <= 900) return text;
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = std::min(text.size(), i + 45);
        // Steps back while the cut would fall on a UTF-8 continuation byte. With 44 ASCII letters
        // and then a two-byte character, the cut moves from 45 to 44 and the character opens the
        // next word.
        while (end < text.size() && end > i && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        // Reached when malformed text holds nothing but continuation bytes back to the start.
        // Cutting at the full length keeps the loop moving forward.
        if (end == i) end = std::min(text.size(), i + 45);
        if (!out.empty()) out += "\r\n ";
        // 45 bytes become 60 base64 characters, and the 12 around them make 72, within the 75
        // allowed for an encoded word.
        out += "=?UTF-8?B?" + Base64::encode(Data(text.begin() + i, text.begin() + end)) + "?=";
        i = end;
    }
    return out;
}

// Uses its own English names, as the format requires, whatever the locale. The time is broken down
// in UTC to match the fixed +0000.
std::string rfc5322Date(double seconds) {
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Rounds down, not toward zero, so -0.5 gives 23:59:59 on 31 December 1969 and not midnight of
    // the next day.
    std::time_t t = static_cast<std::time_t>(std::floor(seconds));
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[tm.tm_wday], tm.tm_mday,
                  months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// Falls back to the generic binary type unless there is text on both sides of the slash and only
// plain characters. "image/jpeg" passes; "image/" does not, nor does a type with parameters,
// because of its semicolon.
std::string safeMimeType(const std::string& type) {
    auto slash = type.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == type.size())
        return "application/octet-stream";
    for (unsigned char c : type)
        if (!(std::isalnum(c) || c == '/' || c == '.' || c == '+' || c == '-' || c == '_'))
            return "application/octet-stream";
    return type;
}

std::string fileNameParameter(const std::string& name, const char* key) {
    std::string clean;
    // Quotes and backslashes would end or alter the quoted value, and control characters could
    // break the header line, so they are dropped. Slashes go too: a/b.txt becomes ab.txt.
    for (unsigned char c : name)
        if (c >= 0x20 && c != 0x7f && c != '"' && c != '\\' && c != '/') clean += static_cast<char>(c);
    if (clean.empty()) clean = "attachment";
    if (isPrintableAscii(clean)) return std::string(key) + "=\"" + clean + "\"";
    // Non-ASCII names use the extended parameter form, which names the charset and percent-encodes
    // the bytes.
    return std::string(key) + "*=UTF-8''" + URL::percentEncode(clean, URL::Part::PathSegment);
}

} // namespace

bool MailComposer::canSendMail() {
    std::lock_guard lock(mailComposerState().mutex);
    return mailComposerState().canSend;
}

void MailComposer::setCanSendMail(bool can) {
    std::lock_guard lock(mailComposerState().mutex);
    mailComposerState().canSend = can;
}

void MailComposer::setFromAddress(const std::string& address) {
    std::lock_guard lock(mailComposerState().mutex);
    mailComposerState().from = address;
}

bool MailComposer::isValidAddress(const std::string& address) {
    auto at = address.find('@');
    if (at == std::string::npos || at == 0 || at + 1 >= address.size() ||
        address.find('@', at + 1) != std::string::npos)
        return false;
    if (address.size() > 254) return false;
    // Refuses spaces, line breaks, non-ASCII bytes and the characters with a meaning in an address
    // list, so the joined To header holds just the addresses given.
    for (unsigned char c : address)
        if (c <= 0x20 || c >= 0x7f || c == '<' || c == '>' || c == ',' || c == ';' || c == '"' || c == '(' ||
            c == ')' || c == '\\' || c == '[' || c == ']' || c == ':')
            return false;
    return address.find('.', at) != std::string::npos;
}

std::optional<std::string> MailComposer::message(const std::vector<std::string>& to,
                                                 const std::string& subject, const std::string& htmlBody,
                                                 const std::vector<MailAttachment>& attachments,
                                                 std::string* error) {
    std::string recipients;
    // One bad address refuses the whole message. An empty list is accepted and leaves out the To
    // header.
    for (const auto& address : to) {
        if (!isValidAddress(address)) {
            if (error) *error = "a recipient address is not valid";
            return std::nullopt;
        }
        if (!recipients.empty()) recipients += ", ";
        recipients += address;
    }
    std::string from;
    {
        std::lock_guard lock(mailComposerState().mutex);
        from = mailComposerState().from;
    }
    // The body parts are base64, which has no "-" in its standard alphabet, so their lines cannot
    // be mistaken for a delimiter.
    std::string boundary = "=_NewTintora_" + UUID::uuidString();
    std::string m;
    m += "From: " + from + kCRLF;
    if (!recipients.empty()) m += "To: " + recipients + kCRLF;
    m += "Subject: " + encodeHeaderText(subject) + kCRLF;
    m += "Date: " + rfc5322Date(WallClock::now().secondsSince1970) + kCRLF;
    m += "Message-ID: <" + UUID::uuidString() + "@newtintora.local>" + kCRLF;
    m += std::string("MIME-Version: 1.0") + kCRLF;
    m += "Content-Type: multipart/mixed;\r\n boundary=\"" + boundary + "\"" + kCRLF;
    m += kCRLF;
    m += std::string("This is a multi-part message in MIME format.") + kCRLF;
    m += "--" + boundary + kCRLF;
    m += std::string("Content-Type: text/html; charset=UTF-8") + kCRLF;
    m += std::string("Content-Transfer-Encoding: base64") + kCRLF + kCRLF;
    m += base64Lines(Data(htmlBody.begin(), htmlBody.end()));
    for (const auto& a : attachments) {
        m += "--" + boundary + kCRLF;
        m += "Content-Type: " + safeMimeType(a.mimeType) + ";\r\n " + fileNameParameter(a.fileName, "name") +
             kCRLF;
        m += std::string("Content-Transfer-Encoding: base64") + kCRLF;
        m += "Content-Disposition: attachment;\r\n " + fileNameParameter(a.fileName, "filename") + kCRLF +
             kCRLF;
        m += base64Lines(a.data);
    }
    m += "--" + boundary + "--" + kCRLF;
    return m;
}

std::optional<std::filesystem::path> MailComposer::compose(const std::vector<std::string>& to,
                                                           const std::string& subject,
                                                           const std::string& htmlBody,
                                                           const std::vector<MailAttachment>& attachments,
                                                           std::string* error) {
    if (!canSendMail()) {
        if (error) *error = "mail is not set up on this device";
        return std::nullopt;
    }
    auto text = message(to, subject, htmlBody, attachments, error);
    if (!text) return std::nullopt;
    auto path = outboxDirectory() / (UUID::uuidString() + ".eml");
    if (!Sandbox::writeFileAtomically(path, *text, error)) return std::nullopt;
    // Locked only now, because canSendMail() and message() take the same mutex. Recording after
    // the write keeps failed messages out of the list.
    std::lock_guard lock(mailComposerState().mutex);
    mailComposerState().composed.push_back(path);
    return path;
}

std::filesystem::path MailComposer::outboxDirectory() {
    return Sandbox::library() / "Outbox";
}

std::vector<std::filesystem::path> MailComposer::composedMessages() {
    std::lock_guard lock(mailComposerState().mutex);
    return mailComposerState().composed;
}

// Forgets the recorded paths but leaves the files in the outbox. The sender must stay equal to the
// initial value in MailComposerState.
void MailComposer::reset() {
    std::lock_guard lock(mailComposerState().mutex);
    mailComposerState().canSend = true;
    mailComposerState().from = "NewTintora <newtintora@localhost>";
    mailComposerState().composed.clear();
}

} // namespace platform::services
