// Photo-library access: the no-access panel when refused, limited access paging over the
// chosen assets with the footer's notice.

#include "PickerTestSupport.h"

#include "platform/ui/Label.h"

using namespace mediapicker;
using namespace picker_test;

TEST_F(PickerTest, DeniedAccessShowsThePanel) {
    // The library does hold a photo, so the album count of 0 below comes from the refusal and not
    // from an empty library.
    photo("a.jpg", 1.5e9);
    library().checkForChanges();
    library().setAuthorizationStatus(ph::AuthorizationStatus::Denied);
    showPicker();
    EXPECT_FALSE(picker->viewAccessContainer->isHidden());
    EXPECT_EQ(picker->lblAllowAccess1->text(), "This app cannot access your photos");
    EXPECT_EQ(picker->lblAllowAccess2->text(), "Please go to Settings and turn on");
    EXPECT_EQ(picker->lblAllowAccess3->text(), "access to your photos");
    EXPECT_EQ(picker->photoManager->getAlbumCount(), 0);
    EXPECT_FALSE(page());
}

TEST_F(PickerTest, FirstRequestRefusedShowsThePanel) {
    photo("a.jpg", 1.5e9);
    library().checkForChanges();
    library().setAuthorizationStatus(ph::AuthorizationStatus::NotDetermined);
    // The status starts undetermined, so the picker has to ask; this sets what the prompt will
    // answer.
    library().setPromptAnswer(ph::AuthorizationStatus::Denied);
    showPicker();
    // The answer to the prompt arrives after the picker is shown, so the main queue has to run
    // before the panel is checked.
    run(0.2);
    EXPECT_FALSE(picker->viewAccessContainer->isHidden());
}

TEST_F(PickerTest, LimitedAccessPagesOverTheChosenAssets) {
    photo("a.jpg", 1.5e9);
    photo("b.jpg", 1.5e9 + 1);
    photo("Trips/t.jpg", 1.5e9 + 2);
    library().checkForChanges();
    // Two of the three photos are chosen, one of them in the Trips folder. The first page must
    // then count 2, with a.jpg absent although it is in the library.
    library().setLimitedSelection({idOf("b.jpg"), idOf("t.jpg")});
    library().setAuthorizationStatus(ph::AuthorizationStatus::Limited);
    showPicker();
    EXPECT_TRUE(picker->viewAccessContainer->isHidden());
    ASSERT_EQ(picker->photoManager->getAlbumCount(), 2);
    ASSERT_TRUE(page());
    EXPECT_EQ(page()->albumModel->getMediaCount(), 2);
    EXPECT_TRUE(cellOf("b.jpg"));
    EXPECT_FALSE(cellOf("a.jpg"));
    auto footer = page()->collectionView->supplementaryViewForElementKind(
        ui::CollectionElementKindSectionFooter, {0, 0});
    ASSERT_TRUE(footer);
    // The footer's parts are found by tag: 101 is the count label, which must count the chosen
    // photos and not all three, and 102 must be visible under limited access.
    auto count = std::dynamic_pointer_cast<ui::Label>(footer->viewWithTag(101));
    ASSERT_TRUE(count);
    EXPECT_EQ(count->text(), "2 Photos");
    ASSERT_TRUE(footer->viewWithTag(102));
    EXPECT_FALSE(footer->viewWithTag(102)->isHidden());
}
