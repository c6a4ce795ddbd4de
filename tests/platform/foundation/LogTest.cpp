// Lines below the log level are dropped before they are formatted, yet a test's sink still
// hears every line: asking whether a level is heard must not silence what a sink captures.

#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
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

// A name from outside goes into a line quoted: it can neither split the line, nor end it
// early, nor close its quotes; text that is UTF-8 stays readable.
TEST(LogQuoted, NamesCannotSplitCutOrCloseTheirLine) {
    using namespace std::string_literals;
    const std::pair<std::string, std::string> cases[] = {
        {"Autumn/a.png", R"("Autumn/a.png")"},
        {"", R"("")"},
        {"a\nerror forged line", R"("a\nerror forged line")"},
        {"a\0b"s, R"("a\x00b")"},
        {"tab\there\r", R"("tab\there\r")"},
        {R"(say "hi" \ bye)", R"("say \"hi\" \\ bye")"},
        {"Grüße 🌸", R"("Grüße 🌸")"},
        {"\xff\xc3(\x7f", R"("\xff\xc3(\x7f")"},
        // Escapes that steer a terminal (C1's CSI among them); a no-break space is text.
        {"\x1b]0;title\a\xc2\x9b"
         "2J\xc2\xa0.",
         R"("\x1b]0;title\x07\xc2\x9b2J)"
         "\xc2\xa0.\""},
    };
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(log::quoted(name), shown) << name;
}

} // namespace
