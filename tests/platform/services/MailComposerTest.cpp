/*
 * Checks that composing a mail writes a well-formed MIME message into the sandbox's outbox, and
 * that malformed addresses are refused. The tests build a message, on disk with compose or in
 * memory with message, then read it back through parseMailMessage and compare headers and decoded
 * parts with what went in. The composer's state is static and the clock is replaceable, so the
 * fixture resets the one and pins the other around each test.
 */
#include "platform/services/MailComposer.h"
#include "ServicesTestSupport.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/WallClock.h"
#include "tests/support/platform/MailMessageReader.h"

#include <map>

using namespace platform::foundation;
using namespace platform::services;

namespace {

class MailComposerTest : public services_test::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        MailComposer::reset();
        // The Date header is compared as a full string below, so the clock must be fixed before a
        // message is composed.
        WallClock::setFixedDate(Date{1797227525}); // 2026-12-14 05:52:05 UTC, a Monday
    }
    void TearDown() override {
        WallClock::setNowFunction({});
        MailComposer::reset();
        ServicesTest::TearDown();
    }
};

using platform_test::parseMailMessage;

TEST_F(MailComposerTest, WritesAParseableMultipartMessageWithBase64Attachments) {
    Data jpeg{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46};
    // The cast wraps after 255, so the 310 bytes hold every byte value, line breaks and zero
    // included. Encoded they make 416 characters, too long for a single line.
    for (int i = 0; i < 300; ++i)
        jpeg.push_back(static_cast<std::uint8_t>(i));
    std::string html = "<html><body><p>Device: Phone</p><p>" + std::string(200, 'x') + "</p></body></html>";
    std::string error;
    auto path = MailComposer::compose({"support@newtintora.example"}, "NewTintora Feedback", html,
                                      {{jpeg, "image/jpeg", "spec.jpg"}}, &error);
    ASSERT_TRUE(path) << error;
    EXPECT_EQ(path->parent_path(), root() / "Library" / "Outbox");
    EXPECT_EQ(path->extension(), ".eml");
    EXPECT_EQ(MailComposer::composedMessages(), std::vector<std::filesystem::path>{*path});

    auto bytes = Sandbox::readFile(*path);
    ASSERT_TRUE(bytes);
    std::string text(bytes->begin(), bytes->end());
    // Each pass consumes one line and its CRLF, so text left over without a CRLF fails the first
    // assertion. The limit of 78 excludes the CRLF itself.
    for (std::size_t pos = 0; pos < text.size();) {
        auto end = text.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos) << "every line ends in CRLF";
        EXPECT_LE(end - pos, 78u);
        EXPECT_EQ(text.substr(pos, end - pos).find('\n'), std::string::npos) << "no bare line feeds";
        pos = end + 2;
    }
    auto [headers, parts] = parseMailMessage(text);
    EXPECT_EQ(headers["To"], "support@newtintora.example");
    EXPECT_EQ(headers["Subject"], "NewTintora Feedback");
    EXPECT_EQ(headers["Date"], "Mon, 14 Dec 2026 05:52:05 +0000");
    EXPECT_EQ(headers["MIME-Version"], "1.0");
    EXPECT_TRUE(headers.count("From") && headers.count("Message-ID"));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].headers["Content-Type"], "text/html; charset=UTF-8");
    auto body = Base64::decode(parts[0].body);
    ASSERT_TRUE(body);
    EXPECT_EQ(std::string(body->begin(), body->end()), html);
    EXPECT_EQ(parts[1].headers["Content-Type"], "image/jpeg; name=\"spec.jpg\"");
    EXPECT_EQ(parts[1].headers["Content-Disposition"], "attachment; filename=\"spec.jpg\"");
    EXPECT_EQ(parts[1].headers["Content-Transfer-Encoding"], "base64");
    EXPECT_EQ(Base64::decode(parts[1].body), jpeg);
}

TEST_F(MailComposerTest, CallerTextCannotAddHeaders) {
    std::string error;
    // A line break in the subject, content type or file name could start a header of its own. The
    // subject comes out as an encoded word, the bad content type falls back to
    // application/octet-stream, and the file name loses its quote and line break to become ab.txt.
    auto text = MailComposer::message({}, "Hi\r\nBcc: evil@example.com ünïcode", "<p/>",
                                      {{Data{1}, "text/plain\r\nX: y", "a\"b\r\n.txt"}}, &error);
    ASSERT_TRUE(text) << error;
    auto [headers, parts] = parseMailMessage(*text);
    EXPECT_FALSE(headers.count("Bcc"));
    EXPECT_EQ(headers["Subject"].rfind("=?UTF-8?B?", 0), 0u);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1].headers["Content-Type"], "application/octet-stream; name=\"ab.txt\"");
    EXPECT_FALSE(parts[1].headers.count("X"));
}

TEST_F(MailComposerTest, RefusesBadAddressesAndAComposerThatCannotSend) {
    for (const char* bad : {"", "no-at-sign", "a@b@c.d", "x@y.z\r\nBcc: e@f.g", "Name <a@b.c>", "a@nodot"})
        EXPECT_FALSE(MailComposer::isValidAddress(bad)) << bad;
    EXPECT_TRUE(MailComposer::isValidAddress("first.last+tag@sub.example.org"));

    std::string error;
    EXPECT_FALSE(MailComposer::compose({"bad address@x.y"}, "s", "b", {}, &error));
    EXPECT_FALSE(error.empty());
    MailComposer::setCanSendMail(false);
    EXPECT_FALSE(MailComposer::canSendMail());
    EXPECT_FALSE(MailComposer::compose({"a@b.c"}, "s", "b", {}, &error));
    // Covers both refusals above: neither may leave even an empty outbox behind.
    EXPECT_FALSE(std::filesystem::exists(MailComposer::outboxDirectory()));
}

} // namespace
