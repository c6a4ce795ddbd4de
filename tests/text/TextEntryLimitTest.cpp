// The entry screen keeps at most 200 user-perceived characters.

#include "platform/graphics/Graphemes.h"
#include "text/TextInputViewController.h"

#include <gtest/gtest.h>

using platform::graphics::Graphemes;
using tintora::TextInputViewController;

TEST(TextEntryLimit, KeepsTwoHundredGraphemesCountingClustersAsOne) {
    // Three emoji joined by two zero-width joiners: 18 bytes that a reader sees as one character.
    const std::string family =
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"; // ZWJ family
    const std::string marked = "e\xCC\x81\xCC\xA3";                                 // e + two marks
    EXPECT_EQ(Graphemes::count(family), 1u);
    EXPECT_EQ(Graphemes::count(marked), 1u);

    // Two clusters and 248 letters make 250 characters, so 50 have to go, all from the letters at
    // the end.
    std::string pasted = family + marked;
    for (int i = 0; i < 248; ++i)
        pasted += char('a' + i % 26);
    ASSERT_EQ(Graphemes::count(pasted), 250u);
    const std::string kept = TextInputViewController::limitedText(pasted);
    EXPECT_EQ(Graphemes::count(kept), 200u);
    EXPECT_EQ(kept.substr(0, family.size() + marked.size()), family + marked) << "clusters are never split";

    // The kept text is a prefix of the pasted one, so its byte length cuts exactly 200 characters:
    // 18 + 5 bytes for the clusters and 198 letters.
    const std::string exact = pasted.substr(0, kept.size());
    EXPECT_EQ(TextInputViewController::limitedText(exact), exact) << "200 stays whole";
    EXPECT_EQ(Graphemes::prefix("\xFF\xFE", 1), "\xFF") << "bytes that are not UTF-8 count one each";
}
