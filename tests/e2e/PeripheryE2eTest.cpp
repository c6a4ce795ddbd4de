// The app's periphery walked end to end: settings, side menu, drawer and delivered links in
// a fresh sandbox; the feedback mails written to the outbox (each device card with or
// without its review label), the outward log, the analytics event and the rated flag; and a
// run without mail that meets the failure alert.

#include "E2eSupport.h"
#include "platform/foundation/Base64.h"
#include "tests/support/platform/MailMessageReader.h"

namespace e2e {

namespace {

struct WrittenMail {
    std::map<std::string, std::string> headers;
    std::string html;
    std::string attachmentType;
    platform::graphics::ImagePtr card;
};

std::string decoded(std::string body) {
    body.erase(std::remove_if(body.begin(), body.end(), [](char c) { return c == '\r' || c == '\n'; }),
               body.end());
    auto data = platform::foundation::Base64::decode(body);
    return data ? std::string(data->begin(), data->end()) : std::string();
}

WrittenMail readMail(const fs::path& file) {
    WrittenMail mail;
    auto [headers, parts] = platform_test::parseMailMessage(readAll(file));
    mail.headers = headers;
    for (const auto& part : parts) {
        const auto type = part.headers.count("Content-Type") ? part.headers.at("Content-Type") : "";
        if (type.rfind("text/html", 0) == 0) mail.html = decoded(part.body);
        const auto disposition =
            part.headers.count("Content-Disposition") ? part.headers.at("Content-Disposition") : "";
        if (disposition.find("spec.jpg") != std::string::npos) {
            mail.attachmentType = type.substr(0, type.find(';'));
            auto bytes = decoded(part.body);
            auto d =
                platform::graphics::ImageCodec::decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
            if (d) mail.card = d.image;
        }
    }
    return mail;
}

// The outbox's messages, oldest first.
std::vector<fs::path> outbox(const fs::path& sandbox) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(sandbox / "Library" / "Outbox", ec))
        if (e.path().extension() == ".eml") files.push_back(e.path());
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return fs::last_write_time(a) < fs::last_write_time(b);
    });
    return files;
}

// Whether the card's review label (a green pill at 20, 294, 200 × 28 points) shows.
bool showsReviewLabel(const platform::graphics::ImagePtr& card) {
    const double s = card->scale() > 0 ? double(card->pixelWidth()) / 320.0 : 1;
    int green = 0, n = 0;
    for (double x = 40; x < 200; x += 8, ++n) {
        const std::uint8_t* p = card->pixelAt(int(x * s), int(303 * s));
        if (p[1] > p[2] + 60 && p[1] > p[0] + 30) ++green;
    }
    return green > n / 2;
}

} // namespace

TEST_F(E2eTest, PeripheryWalkWritesThreeMailsAndLogsTheOutwardPages) {
    auto r = runApp(
        {"--headless", "--sandbox", sandbox.string(), "--script", script("periphery_links.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;

    auto mails = outbox(sandbox);
    ASSERT_EQ(mails.size(), 3u);
    std::vector<WrittenMail> read;
    for (const auto& m : mails)
        read.push_back(readMail(m));
    for (const auto& m : read) {
        EXPECT_NE(m.headers.at("Content-Type").find("multipart/mixed"), std::string::npos);
        EXPECT_EQ(m.headers.at("To"), "support@newtintora.example");
        EXPECT_EQ(m.attachmentType, "image/jpeg");
        ASSERT_NE(m.card, nullptr);
        // The card is 320 × 332 points at the phone's scale.
        EXPECT_EQ(m.card->pixelWidth() * 332, m.card->pixelHeight() * 320);
    }
    // Settings and side menu, then the link.
    EXPECT_EQ(read[0].headers.at("Subject"), "Feedback for Tintora");
    // The first message is what the user typed in the body, as HTML paragraphs.
    EXPECT_EQ(read[0].html, "<p>The blur tool is &lt;great&gt; &amp; fast</p><p>Thanks</p>");
    EXPECT_EQ(read[1].headers.at("Subject"), "Feedback for Tintora");
    EXPECT_EQ(read[2].headers.at("Subject"), "Feedback for NewTintora");
    EXPECT_EQ(read[2].html, "<p><br></p><p><br></p><p><br></p>");
    // The review page was opened between the first and the second mail.
    EXPECT_FALSE(showsReviewLabel(read[0].card));
    EXPECT_TRUE(showsReviewLabel(read[1].card));
    EXPECT_TRUE(showsReviewLabel(read[2].card));

    const auto outward = readAll(sandbox / "Library" / "Logs" / "outward.jsonl");
    for (const char* page : {"https://www.newtintora.example/tutorial/", "viewContentsUserReviews?\u2026",
                             "https://www.newtintora.example/terms/"})
        EXPECT_NE(outward.find(page), std::string::npos) << page;
    EXPECT_NE(firstEvent(events(), "TUTORIAL_CLICKED"), nullptr);
    EXPECT_NE(
        readAll(sandbox / "Library" / "Preferences" / "NewTintora.defaults.json").find("\"IsRated\":true"),
        std::string::npos);

    // The screens as the user sees them.
    for (const char* shot : {"periphery-settings.png", "periphery-browser.png", "periphery-composer.png",
                             "periphery-menu.png", "periphery-drawer.png", "periphery-news.png"}) {
        Shot s(dir / shot);
        ASSERT_NE(s.img, nullptr) << shot;
        EXPECT_TRUE(platform_test::isNonBlank(s.img)) << shot;
    }
}

TEST_F(E2eTest, PeripheryWithoutMailMeetsTheFailureAlert) {
    auto path = dir / "periphery_no_mail.script";
    std::ofstream(path) << "wait 15\n"
                           "tap-label btnMenuPressed\n"
                           "wait 1\n"
                           "tap-label Contact Support\n"
                           "wait 1\n"
                           "expect-label Email is not found.\n"
                           "screenshot periphery-no-mail.png\n"
                           "tap-label Cancel\n"
                           "wait 1\n"
                           "expect-label Contact Support\n";
    auto r = runApp({"--headless", "--no-mail", "--sandbox", sandbox.string(), "--script", path.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(outbox(sandbox).empty());
}

} // namespace e2e
