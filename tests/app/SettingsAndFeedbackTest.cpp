// The settings screen, the feedback mail's device card and failure alerts, and the rate-us
// prompt in the headless app on the virtual clock.

#include "app/DeviceSpecifcationViewController.h"
#include "app/FeedbackMail.h"
#include "app/NavigationDrawerPresenter.h"
#include "app/ProductPages.h"
#include "app/Rateus.h"
#include "app/SettingsTableViewCell.h"
#include "app/SettingsViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/BuildSettings.h"
#include "platform/services/StoreReview.h"
#include "platform/services/screens/BrowserViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "tests/app/PeripheryTestSupport.h"

#include <gtest/gtest.h>

namespace tintora {
namespace {

using namespace platform::ui;
using namespace periphery_test;
using platform::foundation::UserDefaults;
using platform::services::BrowserViewController;
using platform::services::BuildSettings;
using platform::services::MailComposer;
using platform::services::StoreReview;
using testing::AppHarness;

// Takes the user's way in: launch to the home screen, press its menu button, then let a second
// pass so the presentation is over before the top screen is read. If something else is on top the
// cast gives null, so callers assert the result before they use it. The window is laid out here
// because the tests go on to read row rectangles and cells.
std::shared_ptr<SettingsViewController> openSettings(AppHarness& h) {
    auto home = launchToHome(h);
    home->btnMenuPressed();
    h.advance(1);
    auto settings = std::dynamic_pointer_cast<SettingsViewController>(topPresented(h));
    if (settings) h.window().layoutIfNeededRecursive();
    return settings;
}

TEST(SettingsScreenTest, RowsHeadersAndCornersHoldAlsoForAReusedRow) {
    AppHarness h;
    auto settings = openSettings(h);
    ASSERT_NE(settings, nullptr);
    auto table = settings->settingsTableView;
    // forRow takes the row before the section, so this is the second row of the first section. The
    // cell helper below takes them the other way round.
    EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath::forRow(1, 0)).height(), 54);
    EXPECT_EQ(table->rectForHeaderInSection(1).height(), 30);
    // Gives null both for a row without a cell and for a cell of another class, so one null check
    // covers both.
    auto cell = [&](int section, int row) {
        return std::dynamic_pointer_cast<SettingsTableViewCell>(
            table->cellForRowAtIndexPath(IndexPath::forRow(row, section)));
    };
    struct Case {
        int section, row;
        double radius;
        unsigned corners;
        bool separator;
    };
    // The first row of a section rounds its top corners and has no separator, the last rounds its
    // bottom corners, and a middle row has radius 0 with the corner mask back at all four. Rows
    // 0/2 and 1/3 are the last ones, as the first section has three rows and the second has four.
    const Case cases[] = {
        {0, 0, 16, MinXMinYCorner | MaxXMinYCorner, false},
        {0, 1, 0, AllCorners, true},
        {0, 2, 16, MinXMaxYCorner | MaxXMaxYCorner, true},
        {1, 0, 16, MinXMinYCorner | MaxXMinYCorner, false},
        {1, 3, 16, MinXMaxYCorner | MaxXMaxYCorner, true},
    };
    for (const auto& c : cases) {
        auto v = cell(c.section, c.row);
        // An assert, since the lines below dereference the cell. A failure ends the whole test and
        // not just this case.
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->cornerRadius(), c.radius) << c.section << "/" << c.row;
        EXPECT_EQ(v->maskedCorners, c.corners) << c.section << "/" << c.row;
        EXPECT_EQ(!v->viewSeparator->isHidden(), c.separator) << c.section << "/" << c.row;
    }
    // A short list that scrolls: the first row's cell comes back as a middle row, square
    // and separated.
    const auto first = cell(0, 0);
    // At 60 points high the table shows little more than one 54-point row. The offset below is 30
    // for the header, 54 for the first row and 10 more, 94 in all, so the first row ended at 84
    // and is wholly out of view while the second, from 84 to 138, is showing.
    table->setFrame(Rect(0, 0, 300, 60));
    table->layoutIfNeeded();
    table->setContentOffset(Point(0, 30 + 54 + 10));
    table->layoutIfNeeded();
    auto reused = cell(0, 1);
    ASSERT_NE(reused, nullptr);
    // Being the same object is what makes the next two checks count: a fresh cell would be square
    // and separated without any resetting. The test still holds the first cell, so a new one
    // cannot turn up at its address.
    EXPECT_EQ(reused, first);
    EXPECT_EQ(reused->cornerRadius(), 0);
    EXPECT_FALSE(reused->viewSeparator->isHidden());
}

TEST(SettingsScreenTest, RowsActThroughTheScreenAndStayDeselected) {
    AppHarness h;
    auto settings = openSettings(h);
    ASSERT_NE(settings, nullptr);
    auto table = settings->settingsTableView;
    table->tapRowAtIndexPath(IndexPath::forRow(GeneralRowTutorial, SettingsSectionGeneral));
    h.advance(1);
    // The row must not stay highlighted once its action has run.
    EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
    EXPECT_EQ(h.eventsNamed("TUTORIAL_CLICKED").size(), 1u);
    auto browser = std::dynamic_pointer_cast<BrowserViewController>(settings->presentedViewController());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->url(), "https://www.newtintora.example/tutorial/");
    // The browser has to be gone before the next tap, because the alert further down is looked for
    // in the same presentedViewController slot.
    browser->done();
    h.advance(1);
    EXPECT_EQ(settings->presentedViewController(), nullptr);

    // The store's write-review page leaves the rated flag alone.
    table->tapRowAtIndexPath(IndexPath::forRow(GeneralRowRate, SettingsSectionGeneral));
    h.advance(1);
    // Compares the last opened address, as the list keeps those opened before it. The flag checked
    // next is one that Rateus::openRateUsPage does set, so this row must take a different path.
    EXPECT_EQ(Application::shared().openedURLs().back(),
              "https://store.newtintora.example/app/id1000000001?action=write-review");
    EXPECT_FALSE(UserDefaults::standard().boolForKey(Rateus::kIsRatedKey));

    // Without mail: "Failed" with "Cancel" and "Settings", which opens nothing here.
    MailComposer::setCanSendMail(false);
    table->tapRowAtIndexPath(IndexPath::forRow(SupportRowContact, SettingsSectionSupport));
    h.advance(1);
    auto alert = std::dynamic_pointer_cast<AlertController>(settings->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Failed");
    EXPECT_EQ(alert->message(), "Email is not found.");
    EXPECT_EQ(alert->overrideUserInterfaceStyle, UserInterfaceStyle::Dark);
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), "Cancel");
    EXPECT_EQ(alert->actions()[0]->style(), AlertActionStyle::Cancel);
    EXPECT_EQ(alert->actions()[1]->title(), "Settings");
    // The review page is already in the list, so the check is that the count does not grow, not
    // that the list is empty.
    const auto opened = Application::shared().openedURLs().size();
    alert->chooseAction(alert->actions()[1]);
    h.advance(1);
    EXPECT_EQ(Application::shared().openedURLs().size(), opened);
    // The mail override is static and not part of this harness, so it is put back for the tests
    // that follow.
    MailComposer::reset();
}

// Every row, found by the title the user reads, does what that title says.
TEST(SettingsScreenTest, EachRowOpensWhatItsTitleNames) {
    AppHarness h;
    auto settings = openSettings(h);
    ASSERT_NE(settings, nullptr);
    auto table = settings->settingsTableView;
    // Looks a row up by its displayed text, so the test follows a row that moves and fails when a
    // title and its action come apart. It tries four rows in both sections although the first has
    // three; the null check passes over a position that yields no cell.
    auto rowTitled = [&](const std::string& title) -> std::optional<IndexPath> {
        for (int section = 0; section < 2; ++section)
            for (int row = 0; row < 4; ++row) {
                auto cell = std::dynamic_pointer_cast<SettingsTableViewCell>(
                    table->cellForRowAtIndexPath(IndexPath::forRow(row, section)));
                if (cell && cell->lblText->text() == title) return IndexPath::forRow(row, section);
            }
        return std::nullopt;
    };
    const struct {
        const char* title;
        const char* page; // the page the in-app browser shows
    } pages[] = {
        {"Tutorial", "https://www.newtintora.example/tutorial/"},
        {"FAQ", "https://www.newtintora.example/support/"},
        {"Privacy Policy", "https://www.newtintora.example/privacy/"},
        {"Terms of Service", "https://www.newtintora.example/terms/"},
    };
    for (const auto& c : pages) {
        auto row = rowTitled(c.title);
        ASSERT_TRUE(row) << c.title;
        // The optional may be dereferenced because the assert above has stopped the test for a
        // title that was not found.
        table->tapRowAtIndexPath(*row);
        h.advance(1);
        auto browser = std::dynamic_pointer_cast<BrowserViewController>(settings->presentedViewController());
        ASSERT_NE(browser, nullptr) << c.title;
        EXPECT_EQ(browser->url(), c.page) << c.title;
        // Each round has to close its browser. Otherwise the next round could find the old one
        // still presented and compare the wrong address.
        browser->done();
        h.advance(1);
    }
    // The other three: the store's review page, the mail (here: no account) and the share sheet.
    auto rate = rowTitled("Rate us on App Store");
    ASSERT_TRUE(rate);
    table->tapRowAtIndexPath(*rate);
    h.advance(1);
    EXPECT_EQ(Application::shared().openedURLs().back(),
              "https://store.newtintora.example/app/id1000000001?action=write-review");
    MailComposer::setCanSendMail(false);
    auto contact = rowTitled("Contact Support");
    ASSERT_TRUE(contact);
    table->tapRowAtIndexPath(*contact);
    h.advance(1);
    auto alert = std::dynamic_pointer_cast<AlertController>(settings->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "Email is not found.");
    // The first action is Cancel. The alert must be out of the way before the share row is tapped,
    // since that row presents a screen too.
    alert->chooseAction(alert->actions()[0]);
    h.advance(1);
    MailComposer::reset();
    auto share = rowTitled("Share App");
    ASSERT_TRUE(share);
    table->tapRowAtIndexPath(*share);
    h.advance(1);
    // The settings screen holds the sheet weakly, so a successful lock means that something else
    // is keeping it alive.
    EXPECT_NE(settings->shareSheet.lock(), nullptr);
}

// Covers both results of the anchor choice: the tapped row's rectangle when there is a row, and a
// centred rectangle when there is none. The numbers for the second hold for the pad profile's
// screen.
TEST(SettingsScreenTest, OnAPadTheShareSheetPointsAtTheRowOrTheMiddleOfTheScreen) {
    AppHarness h(DeviceProfile::pad());
    auto settings = openSettings(h);
    ASSERT_NE(settings, nullptr);
    auto table = settings->settingsTableView;
    const IndexPath share = IndexPath::forRow(GeneralRowShareApp, SettingsSectionGeneral);
    auto cell = table->cellForRowAtIndexPath(share);
    ASSERT_NE(cell, nullptr);
    // Where the row is on the screen, and what a finger there touches.
    const Rect row = cell->convertRectTo(cell->bounds(), nullptr);
    // The row's rectangle was taken before this tap, so the anchor is compared with where the row
    // stood when it was touched.
    table->tapRowAtIndexPath(share);
    // Laid out frame by frame as a screen is, the presentation's frames included.
    for (int frame = 0; frame < 60; ++frame) {
        h.advance(1.0 / 60);
        h.window().layoutIfNeededRecursive();
    }
    auto sheet = settings->shareSheet.lock();
    ASSERT_NE(sheet, nullptr);
    // The anchor must be in the same coordinates as the row's converted rectangle. A rectangle
    // left in the cell's or the table's own coordinates would miss by their offset on the screen.
    const Rect anchor = sheet->popoverPresentation.sourceRect;
    EXPECT_NEAR(anchor.x(), row.x(), 0.5);
    EXPECT_NEAR(anchor.y(), row.y(), 0.5);
    EXPECT_NEAR(anchor.width(), row.width(), 0.5);
    EXPECT_NEAR(anchor.height(), row.height(), 0.5);
    EXPECT_EQ(sheet->availableActivities(), std::vector<std::string>{"Copy"});
    // The card shows at the row: just below it, centred on it.
    auto card = sheet->view()->viewWithIdentifier("shareSheetCard");
    ASSERT_NE(card, nullptr);
    // Converted in the same way as the row, so the two can be compared directly. The card is
    // expected 8 points under the row's lower edge.
    const Rect shown = card->convertRectTo(card->bounds(), nullptr);
    EXPECT_NEAR(shown.midX(), row.midX(), 0.5);
    EXPECT_NEAR(shown.y(), row.maxY() + 8, 0.5);
    sheet->dismissViewController(false);
    h.advance(1);

    // Without the row: the central half of the 820 x 1180 screen.
    EXPECT_EQ(settings->shareAnchor(std::nullopt), Rect(205, 295, 410, 590));
}

// Goes from the card's texts to its rendered picture and on to the mail content built with or
// without that picture. The review label depends on a stored flag, so the card is rendered once
// before the rating and once after.
TEST(FeedbackMailTest, TheDeviceCardShowsTheBundleLineAndTheReviewLabelOnlyAfterARate) {
    AppHarness h;
    launchToHome(h);
    EXPECT_EQ(DeviceSpecifcationViewController::bundleLine("com.newtintora.app", "1000000001"),
              "com.newtintora.app  ||  1000000001");
    auto card = make<DeviceSpecifcationViewController>();
    auto image = card->getDeviceSpecificationImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(card->lblBundleId->text(), "com.newtintora.app  ||  1000000001");
    EXPECT_EQ(card->lblAppTitle->text(), "Support for NewTintora");
    EXPECT_TRUE(card->lblReviewStatus->isHidden());
    // The card is 320 by 332 points whatever the device, and the picture has that size times the
    // screen scale: at scale 2 it would be 640 by 664 pixels.
    const double scale = DeviceProfile::current().scale;
    EXPECT_EQ(image->pixelWidth(), int(320 * scale));
    EXPECT_EQ(image->pixelHeight(), int(332 * scale));

    // This call sets the rated flag. The picture after it comes from a new card, so the label's
    // state is worked out afresh and the first picture stays as the one to compare with.
    Rateus::sharedInstance().openRateUsPage();
    auto after = make<DeviceSpecifcationViewController>()->getDeviceSpecificationImage();
    // The label's green pill, sampled left of its text.
    auto green = [&](const platform::graphics::ImagePtr& img) {
        // The sample point is given in points and scaled to pixels. It lies 24 points above the
        // lower edge of the card.
        const std::uint8_t* p = img->pixelAt(int(30 * scale), int(308 * scale));
        // Compares the green byte with the blue one and asks for a clear lead, so white or grey
        // does not count: at 255 each, 255 is not above 315. The bytes widen to int before the
        // addition, so the sum cannot wrap.
        return p[1] > p[2] + 60;
    };
    EXPECT_FALSE(green(image));
    EXPECT_TRUE(green(after));

    // A view that cannot be rendered gives no image; the mail then goes without attachment.
    auto empty = View::create(Rect());
    EXPECT_EQ(DeviceSpecifcationViewController::imageFromView(*empty), nullptr);
    // The missing picture leaves only the attachment unset. The file name is filled in all the
    // same, so a caller has to test dataAttachment and not the name.
    auto content = FeedbackMail::content(FeedbackMailCaller::Drawer, std::nullopt);
    EXPECT_FALSE(content.dataAttachment.has_value());
    EXPECT_EQ(content.fileName, "spec.jpg");
}

TEST(FeedbackMailTest, SubjectAndBodyFollowTheCaller) {
    struct Case {
        FeedbackMailCaller caller;
        const char* subject;
        const char* body;
    };
    AppHarness h;
    // Only the deep link differs, both in the app name in its subject and in having three empty
    // paragraphs instead of two.
    const Case cases[] = {
        {FeedbackMailCaller::DeepLink, "Feedback for NewTintora", "<p><br></p><p><br></p><p><br></p>"},
        {FeedbackMailCaller::Settings, "Feedback for Tintora", "<p><br></p><p><br></p>"},
        {FeedbackMailCaller::SideMenu, "Feedback for Tintora", "<p><br></p><p><br></p>"},
        {FeedbackMailCaller::Drawer, "Feedback for Tintora", "<p><br></p><p><br></p>"},
    };
    for (const auto& c : cases) {
        // This is no real JPEG, yet the type expected below is image/jpeg, so the type does not
        // come from the attachment's bytes.
        auto content = FeedbackMail::content(c.caller, platform::foundation::Data{1});
        EXPECT_EQ(content.strSubject, c.subject);
        EXPECT_EQ(content.strMessageBody, c.body);
        EXPECT_EQ(content.strRecipients, std::vector<std::string>{"support@newtintora.example"});
        EXPECT_EQ(content.mimeTypeString(), "image/jpeg");
    }
}

TEST(FeedbackMailTest, TheDrawersBriefAlertIsGoneAfterTwoSeconds) {
    AppHarness h;
    auto home = launchToHome(h);
    MailComposer::setCanSendMail(false);
    auto drawer = NavigationDrawerPresenter::initWithPresenter(home);
    drawer->btnContactPressed();
    h.advance(0.5);
    auto alert = std::dynamic_pointer_cast<AlertController>(topPresented(h));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "Email is not found.");
    EXPECT_EQ(alert->overrideUserInterfaceStyle, UserInterfaceStyle::Dark);
    // With no button to press, only the timer can close this alert.
    EXPECT_TRUE(alert->actions().empty());
    // Now 1.7 seconds after the press, short of the two seconds, so the alert must still be on
    // top. The next step makes it 2.7, which leaves time for the dismissal too.
    h.advance(1.2);
    EXPECT_EQ(topPresented(h), alert);
    h.advance(1);
    EXPECT_NE(topPresented(h), alert);
    MailComposer::reset();
}

// A screen presented over the brief alert before its two seconds are up (a full-screen ad when
// the window regains focus) is not closed in its place: the alert waits for it, then goes.
TEST(FeedbackMailTest, ABriefAlertCoveredWhenItsTimeComesWaitsForTheCoverToGo) {
    AppHarness h;
    auto home = launchToHome(h);
    auto alert = FeedbackMail::showBriefAlert(*home, "Instagram is not installed.", false);
    h.advance(0.5);
    ASSERT_EQ(topPresented(h), alert);
    auto cover = platform::ui::ViewController::create();
    cover->modalPresentationStyle = platform::ui::ModalPresentationStyle::FullScreen;
    // The cover is presented by the alert itself, so dismissing from the alert at this point would
    // act on the cover instead.
    alert->presentViewController(cover, false);
    // Brings the total to 3.5 seconds, well past the alert's time, so its closing has come due
    // while it is covered.
    h.advance(3);
    EXPECT_EQ(topPresented(h), cover) << "the screen over the alert stays";
    EXPECT_EQ(cover->presentingViewController(), alert.get());
    cover->dismissViewController(false);
    // The alert has to notice by itself that it is uncovered and finish closing within this
    // second; nothing here calls it.
    h.advance(1);
    EXPECT_EQ(alert->presentingViewController(), nullptr) << "the alert went once uncovered";
}

TEST(RateusTest, TheStorePromptIsAskedOncePerRunOverEveryInstance) {
    AppHarness h;
    launchToHome(h);
    StoreReview::reset();
    // A second object beside the shared one. The once-per-run rule has to live outside the
    // instances, or this one would ask again.
    Rateus own;
    Rateus::sharedInstance().showRateUsAlertWithOption();
    own.showRateUsAlertWithOption();
    EXPECT_EQ(StoreReview::requestCount(), 1);
    // A relaunch begins a new run, which allows one more prompt. The counter is cleared as well,
    // so the expected value is again 1 and not 2.
    h.relaunch();
    StoreReview::reset();
    Rateus::sharedInstance().showRateUsAlertWithOption();
    EXPECT_EQ(StoreReview::requestCount(), 1);
}

TEST(RateusTest, TheFlagsAreSetEvenWhenThePageCannotOpen) {
    AppHarness h;
    launchToHome(h);
    // Overridden after the launch with text that cannot serve as a host, so no page address can be
    // built. The flags must be set regardless of that.
    BuildSettings::shared().setValue(BuildSettings::kStoreWebBaseURL,
                                     platform::foundation::Value("not a host"));
    const auto opened = Application::shared().openedURLs().size();
    Rateus::sharedInstance().openRateUsPage();
    EXPECT_EQ(Application::shared().openedURLs().size(), opened);
    EXPECT_TRUE(UserDefaults::standard().boolForKey(Rateus::kIsRatedKey));
    EXPECT_TRUE(UserDefaults::standard().boolForKey(Rateus::kVisitReviewPageKey));
    // Drops the override. The reviews address checked next is built on the same base, so it would
    // be wrong without this.
    BuildSettings::shared().reload();
    EXPECT_EQ(Rateus::reviewsPageURL(),
              "https://store.newtintora.example/WebObjects/MZStore.woa/wa/viewContentsUserReviews"
              "?id=1000000001&pageNumber=0&sortOrdering=2&type=Purple+Software&mt=8");
}

TEST(RateusTest, TheAlertsBlockRunsAfterRateNowOnly) {
    AppHarness h;
    auto home = launchToHome(h);
    int runs = 0;
    // The shared instance keeps this block beyond the alert it came with: Later neither runs nor
    // drops it, and the second alert, raised below without a block, runs it on Rate Now.
    auto alert = Rateus::sharedInstance().showRateUsAlertWithCompletion([&] { ++runs; }, home.get());
    h.advance(1);
    // The title byte for byte: a sparkling heart, a line break with a space either side.
    EXPECT_EQ(alert->title(), "Do you \xF0\x9F\x92\x96 Tintora ? \n Tell us with a review.");
    EXPECT_EQ(alert->message(), "");
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), "Later");
    EXPECT_EQ(alert->actions()[1]->title(), "Rate Now");
    alert->chooseAction(alert->actions()[0]); // Later
    h.advance(1);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(UserDefaults::standard().boolForKey(Rateus::kIsRatedKey));
    alert = Rateus::sharedInstance().showRateUsAlert(home.get());
    h.advance(1);
    alert->chooseAction(alert->actions()[1]); // Rate Now
    h.advance(1);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(UserDefaults::standard().boolForKey(Rateus::kIsRatedKey));
    // Other alerts are not the rate alert's.
    Rateus::sharedInstance().alertViewClickedButtonAtIndex(7, 1);
    // Index 1 is where Rate Now stands, so only the first argument, 7, can keep the block from
    // running a second time.
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace tintora
