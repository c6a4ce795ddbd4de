/*
 * Checks the hand-off of a file to another app by reading the URLs the shared application records
 * as opened. That record and the installed schemes outlive a test, so the application is reset on
 * both sides of it.
 */
#include "vrnkit/Instagram.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using platform::ui::Application;

class InstagramTest : public ::testing::Test {
protected:
    void SetUp() override { Application::shared().resetForTesting(); }
    void TearDown() override { Application::shared().resetForTesting(); }
};

TEST_F(InstagramTest, TheAppIsOpenedWithTheFilesPathAndWithoutAFileNothingOpens) {
    vrnkit::Instagram none;
    std::optional<bool> answer;
    none.presentOn(nullptr, [&](bool ok) { answer = ok; });
    EXPECT_EQ(answer, false);
    EXPECT_TRUE(Application::shared().openedURLs().empty());

    EXPECT_FALSE(vrnkit::Instagram().isComponentEnabled());
    Application::shared().registerInstalledScheme("instagram");
    EXPECT_TRUE(vrnkit::Instagram().isComponentEnabled());

    vrnkit::Instagram handOff;
    handOff.addUrl("/tmp/my pictures/a&b.png");
    // Emptied so that a callback that never comes shows as no answer, not as the false of the
    // first call.
    answer.reset();
    handOff.presentOn(nullptr, [&](bool ok) { answer = ok; });
    // Dispatched work is run before the checks here; the call without a file must have answered by
    // the time it returns.
    platform::foundation::dispatch::settle();
    ASSERT_EQ(Application::shared().openedURLs().size(), 1u);
    // The space and the ampersand are escaped, since a bare & would end the query value; the
    // slashes stay.
    EXPECT_EQ(Application::shared().openedURLs()[0],
              "instagram://library?AssetPath=/tmp/my%20pictures/a%26b.png");
    EXPECT_EQ(answer, true);
}

} // namespace
