/*
 * Turns one-finger touches into changes of the crop frame. The start of a touch picks a bar type
 * and stores the location; each move becomes a step that applyDrag sends through the width and
 * height helpers. The hot area, the crop lines and the delegate then follow the new frame. The
 * helpers work on the frame including its touch margin, not on the visible crop rectangle, and
 * they clamp against rectMaximum, so that must be set before a drag.
 */
#include "photoeditor/CropView.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Event.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "ui/VRNColor.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Point;
using platform::graphics::Rect;
using platform::graphics::Size;

CropView::CropView(const Rect& cropRect) : View(cropRect) {}

void CropView::didCreate() {
    setBackgroundColor(platform::graphics::Color::clear());
    setBorderColor(VRNColor::cropLineColor());
    setBorderWidth(0);
    const Rect r = frame();
    // The constructor stored the bare crop rectangle as the frame, and r keeps it while this call
    // grows the frame by the margin. The hot area does not exist yet, which is why
    // setCropViewFrame tests for it.
    setCropViewFrame(r);

    cropHotArea = ui::View::create(Rect{kTouchMargin, kTouchMargin, r.width(), r.height()});
    cropHotArea->accessibilityIdentifier = "cropHotArea";
    cropHotArea->setBorderColor(VRNColor::cropLineColor());
    cropHotArea->setBorderWidth(1.5);
    // Touches are handled by the crop view itself, so the hot area and the lines inside it take
    // none.
    cropHotArea->userInteractionEnabled = false;
    cropHotArea->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    addSubview(cropHotArea);

    // New lines are transparent and get their frames only from updateLines, so both dismissed
    // flags start as true.
    auto makeLines = [this](std::vector<ui::ViewPtr>& into, int n, const platform::graphics::Color& colour) {
        for (int i = 0; i < n; ++i) {
            auto line = ui::View::create();
            line->setBackgroundColor(colour);
            line->setAlpha(0);
            line->userInteractionEnabled = false;
            cropHotArea->addSubview(line);
            into.push_back(line);
        }
    };
    makeLines(horizontalCropLines, 2, VRNColor::cropLineColor());
    makeLines(verticalCropLines, 2, VRNColor::cropLineColor());
    makeLines(horizontalGridLines, 4, VRNColor::gridLineColor());
    makeLines(verticalGridLines, 4, VRNColor::gridLineColor());
    cropLinesDismissed = true;
    gridLinesDismissed = true;

    const Rect hot = cropHotArea->frame();
    const double s = CropCornerView::kSize;
    upperLeft = CropCornerView::initWithCornerType(0);
    // The offset of 2 is the bar thickness, which puts the bars just outside the hot area; 20 is
    // the bracket size less that thickness. With a hot area from 20 to 220, the left bracket spans
    // 18 to 40 and the right one 200 to 222. The masks on the other three brackets keep them at
    // their corners when the frame is resized.
    upperLeft->setFrame(Rect{hot.x() - 2, hot.y() - 2, s, s});
    upperRight = CropCornerView::initWithCornerType(1);
    upperRight->setFrame(Rect{hot.maxX() - 20, hot.y() - 2, s, s});
    upperRight->autoresizingMask = ui::FlexibleLeftMargin;
    lowerRight = CropCornerView::initWithCornerType(2);
    lowerRight->setFrame(Rect{hot.maxX() - 20, hot.maxY() - 20, s, s});
    lowerRight->autoresizingMask = ui::FlexibleLeftMargin | ui::FlexibleTopMargin;
    lowerLeft = CropCornerView::initWithCornerType(3);
    lowerLeft->setFrame(Rect{hot.x() - 2, hot.maxY() - 20, s, s});
    lowerLeft->autoresizingMask = ui::FlexibleTopMargin;
    for (const auto& corner : {upperLeft, upperRight, lowerRight, lowerLeft})
        addSubview(corner);
}

double CropView::minimumFrameSide() const {
    // A crop area smaller than the usual minimum (a very short view) keeps a drag possible.
    const double room = std::min(rectMaximum.width(), rectMaximum.height()) - 2 * kTouchMargin;
    // For a 300 × 120 rectMaximum the room is 80, which becomes the minimum. At 300 × 60 the room
    // is only 20, so twice the margin, 40, applies; as a drag must leave more than the minimum,
    // the hot area keeps some size.
    if (rectMaximum.isEmpty() || room >= kMinimumFrameSide) return kMinimumFrameSide;
    return std::max(2 * kTouchMargin, room);
}

// Moves frame and hot area together: a crop rectangle at (50, 80) of 200 × 100 gives a frame at
// (30, 60) of 240 × 140.
void CropView::setCropViewFrame(const Rect& r) {
    setFrame(Rect{r.x() - kTouchMargin, r.y() - kTouchMargin, r.width() + 2 * kTouchMargin,
                  r.height() + 2 * kTouchMargin});
    if (cropHotArea) cropHotArea->setFrame(Rect{kTouchMargin, kTouchMargin, r.width(), r.height()});
}

// Takes p in this view's coordinates and tests corners before edges, because a touch near a corner
// also lies within an edge's band. The results are 0 upper left, 1 upper right, 2 lower left, 3
// lower right, 4 top, 5 bottom, 6 left and 7 right. Types 2 and 3 are the reverse of
// CropCornerView's corner types, so the two numberings can't be mixed.
std::uint64_t CropView::selectCroopingBarTypeFor(Point p) {
    const double w = frame().width(), h = frame().height();
    auto near = [](double dx, double dy) { return std::hypot(dx, dy) < kGrabDistance; };
    if (near(p.x, p.y))
        barType = 0;
    else if (near(p.x - w, p.y))
        barType = 1;
    else if (near(p.x, p.y - h))
        barType = 2;
    else if (near(p.x - w, p.y - h))
        barType = 3;
    else if (std::abs(p.x) < kGrabDistance)
        barType = 6;
    else if (std::abs(p.x - w) < kGrabDistance)
        barType = 7;
    else if (std::abs(p.y) < kGrabDistance)
        barType = 4;
    else if (std::abs(p.y - h) < kGrabDistance)
        barType = 5;
    else {
        barType = kBarNone;
        platform::foundation::log::debug("SELECTED CROP BAR: NONE");
    }
    return barType;
}

// With originChange the left edge moves and the right one stays; otherwise the right edge moves. A
// left edge pushed past rectMaximum stops there: with a limit of 0, x = 10, width 200 and dx = -25
// give x = 0 and width 210. A step that would leave the minimum or less is dropped whole, so width
// 120 with dx = 25 and a minimum of 100 stays 120. Overrun on the right is trimmed last.
Rect CropView::getUpdatedWidthToFrame(Rect f, double dx, bool originChange) const {
    const Rect& m = rectMaximum;
    const double minimum = minimumFrameSide();
    double x = f.x(), w = f.width();
    if (originChange && x + dx < m.x()) return Rect{m.x(), f.y(), w - (m.x() - x), f.height()};
    if (originChange) {
        if (w - dx > minimum) {
            x += dx;
            w -= dx;
        }
    } else if (w + dx > minimum) {
        w += dx;
    }
    if (x + w > m.x() + m.width()) w = m.x() + m.width() - x;
    return Rect{x, f.y(), w, f.height()};
}

// Follows the width helper's rules for y and height: originChange moves the top edge, otherwise
// the bottom edge moves.
Rect CropView::getUpdatedHeightToFrame(Rect f, double dy, bool originChange) const {
    const Rect& m = rectMaximum;
    const double minimum = minimumFrameSide();
    double y = f.y(), h = f.height();
    if (originChange && y + dy < m.y()) return Rect{f.x(), m.y(), f.width(), h - (m.y() - y)};
    if (originChange) {
        if (h - dy > minimum) {
            y += dy;
            h -= dy;
        }
    } else if (h + dy > minimum) {
        h += dy;
    }
    if (y + h > m.y() + m.height()) h = m.y() + m.height() - y;
    return Rect{f.x(), y, f.width(), h};
}

void CropView::updateLines(const std::vector<ui::ViewPtr>& lines, bool horizontal, Size hot) {
    const double thickness = 1.0 / ui::Screen::main().scale();
    const double n = double(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Spaces n lines evenly with none on the border: in a hot area 300 high, two lines fall at
        // 100 and 200, four at 60, 120, 180 and 240. The thickness is one device pixel.
        const double k = double(i + 1) / (n + 1);
        lines[i]->setFrame(horizontal ? Rect{0, hot.height * k, hot.width, thickness}
                                      : Rect{hot.width * k, 0, thickness, hot.height});
    }
}

void CropView::updateCropLines(bool animated) {
    if (cropLinesDismissed) showCropLines();
    // The closure holds a shared pointer, so the view outlives an animation that still has to run
    // it.
    auto self = std::static_pointer_cast<CropView>(shared_from_this());
    auto layout = [self] {
        const Size hot = self->cropHotArea->bounds().size;
        updateLines(self->horizontalCropLines, true, hot);
        updateLines(self->verticalCropLines, false, hot);
    };
    if (animated)
        View::animateWithDuration(0.4, layout);
    else
        layout();
}

void CropView::updateGridLines(bool animated) {
    // Unlike the crop lines, the grid is laid out only on the change from dismissed to shown;
    // calls while it is showing return here.
    if (!gridLinesDismissed) return;
    platform::foundation::log::debug("Grid line Hidden");
    showGridLines();
    auto self = std::static_pointer_cast<CropView>(shared_from_this());
    auto layout = [self] {
        const Size hot = self->cropHotArea->bounds().size;
        updateLines(self->horizontalGridLines, true, hot);
        updateLines(self->verticalGridLines, false, hot);
    };
    if (animated)
        View::animateWithDuration(0.4, layout);
    else
        layout();
}

void CropView::layoutAllLines() {
    const Size hot = cropHotArea->bounds().size;
    updateLines(horizontalCropLines, true, hot);
    updateLines(verticalCropLines, false, hot);
    updateLines(horizontalGridLines, true, hot);
    updateLines(verticalGridLines, false, hot);
}

namespace {
void cropLinesToAlpha(const std::vector<ui::ViewPtr>& a, const std::vector<ui::ViewPtr>& b, double alpha) {
    for (const auto* set : {&a, &b})
        for (const auto& line : *set)
            line->setAlpha(alpha);
}
} // namespace

void CropView::showCropLines() {
    cropLinesDismissed = false;
    auto h = horizontalCropLines, v = verticalCropLines;
    View::animateWithDuration(0.2, [h, v] { cropLinesToAlpha(h, v, 1); });
}

void CropView::showGridLines() {
    gridLinesDismissed = false;
    auto h = horizontalGridLines, v = verticalGridLines;
    View::animateWithDuration(0.2, [h, v] { cropLinesToAlpha(h, v, 1); });
}

// Hides the lines at once, without a fade, so the flag can change in the same call.
void CropView::dismissCropLines() {
    cropLinesToAlpha(horizontalCropLines, verticalCropLines, 0);
    cropLinesDismissed = true;
}

void CropView::dismissGridLines() {
    auto h = horizontalGridLines, v = verticalGridLines;
    // The flag changes only when the fade completes, and until then updateGridLines still treats
    // the grid as shown. The weak pointer lets the view go away during the fade.
    std::weak_ptr<ui::View> weak = weak_from_this();
    View::animateWithDuration(
        0.2, [h, v] { cropLinesToAlpha(h, v, 0); },
        [weak](bool) {
            if (auto self = std::static_pointer_cast<CropView>(weak.lock())) self->gridLinesDismissed = true;
        });
}

// A corner drag chains both helpers, width first; they touch different axes, so neither undoes the
// other. With no bar selected the frame stays as it is, yet the lines and the delegate are still
// updated.
void CropView::applyDrag(double dx, double dy) {
    Rect f = frame();
    switch (barType) {
    case 0:
        f = getUpdatedHeightToFrame(getUpdatedWidthToFrame(f, dx, true), dy, true);
        break;
    case 1:
        f = getUpdatedHeightToFrame(getUpdatedWidthToFrame(f, dx, false), dy, true);
        break;
    case 2:
        f = getUpdatedHeightToFrame(getUpdatedWidthToFrame(f, dx, true), dy, false);
        break;
    case 3:
        f = getUpdatedHeightToFrame(getUpdatedWidthToFrame(f, dx, false), dy, false);
        break;
    case 4:
        f = getUpdatedHeightToFrame(f, dy, true);
        break;
    case 5:
        f = getUpdatedHeightToFrame(f, dy, false);
        break;
    case 6:
        f = getUpdatedWidthToFrame(f, dx, true);
        break;
    case 7:
        f = getUpdatedWidthToFrame(f, dx, false);
        break;
    default: {
        std::ostringstream line;
        line << "==> NO CONDITION FOR : {" << dx << ", " << dy << "} {{" << f.x() << ", " << f.y() << "}, {"
             << f.width() << ", " << f.height() << "}}";
        platform::foundation::log::debug(line.str());
        break;
    }
    }
    setFrame(f);
    // Takes the margin off again, so a frame 240 wide gives a hot area 200 wide. This has to
    // precede updateCropLines, which reads the hot area's bounds.
    cropHotArea->setFrame(
        Rect{kTouchMargin, kTouchMargin, f.width() - 2 * kTouchMargin, f.height() - 2 * kTouchMargin});
    updateCropLines(false);
    if (auto d = delegate()) {
        d->cropMoved(*this);
        d->cropChanged(*this, true);
    }
}

void CropView::touchesBegan(const std::set<ui::Touch*>& touches, const ui::Event*) {
    if (boolDisableEditingMode) {
        platform::foundation::log::debug("IGNORING EDITING");
        return;
    }
    if (touches.size() != 1) return;
    ui::Touch* touch = *touches.begin();
    updateCropLines(false);
    // The bar is chosen in the view's own coordinates, but the drag is tracked in the superview's,
    // because the view's origin moves when its left or top edge is dragged.
    if (selectCroopingBarTypeFor(touch->locationInView(this)) != kBarNone)
        previousLocation = touch->locationInView(superview());
}

void CropView::touchesMoved(const std::set<ui::Touch*>& touches, const ui::Event*) {
    if (boolDisableEditingMode) {
        platform::foundation::log::debug("IGNORING EDITING");
        return;
    }
    if (touches.size() != 1) return;
    const Point q = (*touches.begin())->locationInView(superview());
    const double dx = q.x - previousLocation.x, dy = q.y - previousLocation.y;
    // Stored before the step is applied, so each move passes on only the distance since the last
    // one.
    previousLocation = q;
    applyDrag(dx, dy);
}

void CropView::reportEnded() {
    if (auto d = delegate()) d->cropEnded(*this, true);
}

void CropView::touchesEnded(const std::set<ui::Touch*>&, const ui::Event*) {
    reportEnded();
}

// A cancelled touch reports an end just as a lifted finger does, so the delegate hears that the
// drag is over either way.
void CropView::touchesCancelled(const std::set<ui::Touch*>&, const ui::Event*) {
    reportEnded();
}

} // namespace tintora
