#pragma once
// The horizontally scrolling row of album titles above the picker's pages, with a tracker
// behind the selected title. It follows a swipe between pages continuously and reports
// a tap on a title to its delegate.

#include "mediapicker/DLSlideBarItemViewProtocol.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace mediapicker {

class DLSlideBarView;

class DLSlideBarViewDelegate {
public:
    virtual ~DLSlideBarViewDelegate() = default;
    virtual void slideBarDidSelect(DLSlideBarView* bar, std::int64_t index) = 0;
};

class DLSlideBarView : public platform::ui::View, public platform::ui::ScrollViewDelegate {
public:
    using View::View;
    std::string className() const override { return "DLSlideBarView"; }
    void didCreate() override { commonInit(); }
    void commonInit();

    std::vector<platform::ui::ViewPtr> barItemArray_;
    double originX = 0;
    std::vector<platform::ui::ViewPtr> barItemViewArray;
    platform::ui::ViewPtr trackerView;
    double itemSpaceX = 0;
    platform::ui::ViewPtr backgroundView;
    std::shared_ptr<platform::ui::ScrollView> scrollView;
    std::int64_t iSelectedIndex = 0;
    std::weak_ptr<DLSlideBarViewDelegate> delegate;
    platform::graphics::EdgeInsets insets;

    void setBarItemViewArray(std::vector<platform::ui::ViewPtr> items) {
        barItemViewArray = std::move(items);
    }
    void setTrackerView(platform::ui::ViewPtr tracker) { trackerView = std::move(tracker); }
    void rebuildTabbar();
    std::int64_t tabbarCount() const { return static_cast<std::int64_t>(barItemViewArray.size()); }
    std::int64_t selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(std::int64_t index);
    void switchingFromIndex(std::int64_t from, std::int64_t to, float percent);
    // A tap at `location` in the scroll view's coordinates.
    void tapAt(platform::graphics::Point location);
    void setBackgroundView(const platform::ui::ViewPtr& view);
    void layoutSubviews() override;
    void scrollViewDidScroll(platform::ui::ScrollView*) override {}

private:
    DLSlideBarItemViewProtocol* itemAt(std::int64_t index) const;
    DLSlideTrackerViewProtocol* tracker() const;
    std::int64_t m_selectedIndex = -1;
};

} // namespace mediapicker
