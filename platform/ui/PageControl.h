#pragma once
// A row of dots for the pages of a pager. A tap on the left or right half moves one page
// back or forward and sends `valueChanged`.

#include "platform/ui/Control.h"

namespace platform::ui {

class PageControl : public Control {
public:
    using Control::Control;
    static std::shared_ptr<PageControl> create(const Rect& frame = {}) { return make<PageControl>(frame); }
    std::string className() const override { return "UIPageControl"; }

    int numberOfPages() const { return m_pages; }
    void setNumberOfPages(int n);
    int currentPage() const { return m_current; }
    // Clamped to the pages; sends no event.
    void setCurrentPage(int p);
    bool hidesForSinglePage = false;
    std::optional<Color> pageIndicatorTintColor;
    std::optional<Color> currentPageIndicatorTintColor;
    static constexpr double kDotSize = 7, kDotSpacing = 9;

    Size sizeForNumberOfPages(int n) const;
    void endTracking(Touch* touch, const Event* event) override;
    void draw(graphics::DrawingContext& ctx, const Rect& rect) override;

private:
    void updateHidden();
    int m_pages = 0;
    int m_current = 0;
};

} // namespace platform::ui
