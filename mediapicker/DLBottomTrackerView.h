#pragma once
// The white pill behind the selected album title: placed in the middle of the bar when
// added, moved under the selected title (at once the first time, over 0.3 s afterwards)
// and slid and stretched between two titles while a swipe is in progress.

#include "mediapicker/DLSlideBarItemViewProtocol.h"

namespace mediapicker {

class DLBottomTrackerView : public platform::ui::View, public DLSlideTrackerViewProtocol {
public:
    using View::View;
    std::string className() const override { return "DLBottomTrackerView"; }

    double animeTime = 0;
    double bottomPadding = 0;
    double leftPadding = 0;
    double rightPadding = 0;
    DLSlideBarView* basedSlidebarView = nullptr;

    void addToSlideBar(DLSlideBarView* bar, double originX) override;
    void selectAtIndex(std::int64_t index, platform::ui::View* itemView) override;
    void switchingFromIndex(std::int64_t from, platform::ui::View* fromView, std::int64_t to,
                            platform::ui::View* toView, float percent) override;
};

} // namespace mediapicker
