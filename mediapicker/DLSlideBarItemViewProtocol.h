#pragma once
// What the slide bar and its tracker need of a title item, and of a tracker.

#include "platform/ui/View.h"

#include <cstdint>
#include <memory>

namespace mediapicker {

class DLSlideBarView;

class DLSlideBarItemViewProtocol {
public:
    virtual ~DLSlideBarItemViewProtocol() = default;
    virtual void setSelectionPercent(double percent) = 0;
    virtual bool selected() const = 0;
    virtual void setSelected(bool selected) = 0;
    virtual platform::ui::ViewPtr trackOnView() const = 0;
};

class DLSlideTrackerViewProtocol {
public:
    virtual ~DLSlideTrackerViewProtocol() = default;
    virtual void addToSlideBar(DLSlideBarView* bar, double originX) = 0;
    virtual void selectAtIndex(std::int64_t index, platform::ui::View* itemView) = 0;
    virtual void switchingFromIndex(std::int64_t from, platform::ui::View* fromView, std::int64_t to,
                                    platform::ui::View* toView, float percent) = 0;
};

} // namespace mediapicker
