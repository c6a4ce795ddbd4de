/*
 * Checks that the one shared audio session records its category and active state, and keeps the
 * old category when a name is refused.
 */
#include "platform/media/AudioSession.h"

#include <gtest/gtest.h>

using namespace platform::media;

TEST(AudioSessionTest, RecordsTheCategoryAndRefusesUnknownNamesWithAnError) {
    auto& session = AudioSession::sharedInstance();
    EXPECT_EQ(&session, &AudioSession::sharedInstance());
    // The setters return an optional error, so an empty result means success.
    EXPECT_FALSE(session.setCategory(AudioSession::Category::Ambient));
    EXPECT_EQ(session.categoryName(), "AVAudioSessionCategoryAmbient");
    EXPECT_FALSE(session.setCategory(std::string("AVAudioSessionCategoryPlayback")));
    EXPECT_EQ(session.category(), AudioSession::Category::Playback);

    auto error = session.setCategory(std::string("Loudest"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, MediaError::Code::InvalidArgument);
    // Still the category set just before the refused name.
    EXPECT_EQ(session.category(), AudioSession::Category::Playback);

    EXPECT_FALSE(session.setActive(true));
    EXPECT_TRUE(session.isActive());
}
