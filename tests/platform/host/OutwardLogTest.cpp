// The headless host's record of what leaves the app: opened URLs and store product sheets,
// one JSON line each, in the order they happened; refused URLs leave no line.

#include "platform/host/OutwardLog.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/services/StoreProductSheet.h"
#include "platform/ui/Application.h"
#include "tests/support/platform/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using platform::foundation::Dictionary;
using platform::foundation::Value;

std::vector<Value> readOutwardLines() {
    std::vector<Value> lines;
    std::ifstream in(platform::host::OutwardLog::path());
    for (std::string line; std::getline(in, line);) {
        auto v = platform::foundation::Json::parse(line);
        EXPECT_TRUE(v) << line;
        if (v) lines.push_back(*v);
    }
    return lines;
}

TEST(OutwardLog, RecordsOpenedURLsAndProductSheetsInOrder) {
    platform_test::TempDir sandbox("outward-log");
    platform::foundation::Sandbox::setRoot(sandbox.path());
    auto& app = platform::ui::Application::shared();
    app.resetForTesting();
    platform::services::StoreProductSheet::reset();
    app.registerInstalledScheme("otherapp");
    platform::host::OutwardLog::install();

    app.openURL("https://store.example/app/id1?ct=TN%20Menu");
    app.openURL("notinstalled://x"); // cannot be opened: nothing leaves the app
    auto sheet = platform::services::StoreProductSheet::create();
    sheet->loadProductWithParameters({{"id", Value("42")}, {"ct", Value("TN%20Share%20Screen")}});
    sheet->present();
    app.openURL("otherapp://");

    platform::host::OutwardLog::uninstall();
    app.openURL("https://after.example/"); // no longer recorded
    const auto lines = readOutwardLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["kind"].toString(), "url");
    EXPECT_EQ(lines[0]["url"].toString(), "https://store.example/app/id1?\u2026");
    EXPECT_EQ(lines[1]["kind"].toString(), "productSheet");
    EXPECT_EQ(lines[1]["parameters"]["ct"].toString(), "TN%20Share%20Screen");
    EXPECT_EQ(lines[1]["parameters"]["id"].toString(), "42");
    EXPECT_EQ(lines[2]["url"].toString(), "otherapp://");

    app.resetForTesting();
    platform::services::StoreProductSheet::reset();
    platform::foundation::Sandbox::setRoot({});
}

// Links are logged as the log shows them: no user, password, query or fragment, and at most
// a few kilobytes of a huge one.
TEST(OutwardLog, RecordsLinksRedactedAndCapped) {
    platform_test::TempDir sandbox("outward-log-redacted");
    platform::foundation::Sandbox::setRoot(sandbox.path());
    const std::string longPath = "https://example.com/" + std::string(2u << 20, 'a');
    const std::pair<std::string, std::string> rows[] = {
        {"https://user:secret@example.com/a?token=abc#frag", "https://example.com/a?\u2026"},
        {"mailto:someone@example.com?subject=hi", "mailto:someone@example.com?\u2026"},
        {longPath, longPath.substr(0, platform::host::OutwardLog::kMaxURLBytes) + "\u2026"},
    };
    for (const auto& [url, logged] : rows)
        platform::host::OutwardLog::recordURL(url);
    const auto lines = readOutwardLines();
    ASSERT_EQ(lines.size(), std::size(rows));
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i]["url"].toString(), rows[i].second) << i;
    platform::foundation::Sandbox::setRoot({});
}

} // namespace
