#pragma once
// Asking for a rating: the store's own review prompt (at most once per run of the app,
// whichever instance is asked), the store's reviews page (which records that the user went
// there, shown later on the feedback mail's device card) and the app's own rate alert.

#include "platform/ui/AlertController.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::ui {
class ViewController;
}

namespace tintora {

class Rateus {
public:
    static constexpr const char* kIsRatedKey = "IsRated";
    static constexpr const char* kVisitReviewPageKey = "VISITREVIEWPAGE";
    static constexpr const char* kRateAlertTitle =
        "Do you \xF0\x9F\x92\x96 Tintora ? \n Tell us with a review.";
    static constexpr const char* kLaterTitle = "Later";
    static constexpr const char* kRateNowTitle = "Rate Now";
    static constexpr int kRateAlertTag = 101;
    static constexpr const char* kReviewsPath = "/WebObjects/MZStore.woa/wa/viewContentsUserReviews";

    static Rateus& sharedInstance();

    // The store's review prompt, once per process over every instance.
    void showRateUsAlertWithOption();
    // Opens the store's user-reviews page and records "IsRated" and "VISITREVIEWPAGE", even
    // when the page cannot be opened.
    void openRateUsPage();
    // The reviews page's address: the store's web host, the reviews path and the query.
    static std::string reviewsPageURL();

    // The rate alert ("Later", "Rate Now"), presented from `presenter` (or the top-most
    // screen). Tagged kRateAlertTag.
    std::shared_ptr<platform::ui::AlertController>
    showRateUsAlert(platform::ui::ViewController* presenter = nullptr);
    std::shared_ptr<platform::ui::AlertController>
    showRateUsAlertWithCompletion(std::function<void()> block,
                                  platform::ui::ViewController* presenter = nullptr);
    // What a tap on the rate alert's button does: 1 opens the page then runs the block, 0
    // does nothing; alerts with another tag are ignored.
    void alertViewClickedButtonAtIndex(int tag, int buttonIndex);

    std::function<void()> rateUsClickedBlock;

    // A new process (tests): the once-per-process token is cleared.
    static void resetProcessToken();
};

} // namespace tintora
