// Lines below the log level are dropped before they are formatted, yet a test's sink still
// hears every line: asking whether a level is heard must not silence what a sink captures.

#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace log = platform::foundation::log;

class LogLevelTest : public ::testing::Test {
protected:
    void SetUp() override { m_saved = log::level(); }
    void TearDown() override {
        log::setSink({});
        log::setLevel(m_saved);
    }

private:
    log::Level m_saved = log::Level::Info;
};

TEST_F(LogLevelTest, ALevelIsHeardFromTheLogLevelUpOrWhenASinkListens) {
    log::setLevel(log::Level::Warning);
    EXPECT_FALSE(log::enabled(log::Level::Debug));
    EXPECT_FALSE(log::enabled(log::Level::Info));
    EXPECT_TRUE(log::enabled(log::Level::Warning));
    EXPECT_TRUE(log::enabled(log::Level::Error));

    std::vector<std::string> heard;
    log::setSink([&](log::Level, const std::string& line) { heard.push_back(line); });
    EXPECT_TRUE(log::enabled(log::Level::Debug));
    log::logf(log::Level::Debug, "radius %d", 3);
    EXPECT_EQ(heard, std::vector<std::string>{"radius 3"});

    log::setSink({});
    EXPECT_FALSE(log::enabled(log::Level::Debug));
}

} // namespace
