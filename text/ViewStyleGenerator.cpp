/*
 * Sizes a layout for a canvas or target, then builds its content view, line views and optional
 * background. Sizing also writes the scale factors into the shared label generator, so it has to
 * come before any line or custom background size is computed. Those factors stay until the next
 * layout is sized, which means one generator object can't build two layouts at the same time.
 */
#include "text/ViewStyleGenerator.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/ImageView.h"
#include "ui/ImageEffects.h"

#include <algorithm>
#include <cmath>

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Color;
using platform::graphics::Point;
using platform::graphics::Rect;
using platform::graphics::Size;

Rect ViewStyleGenerator::getScaledRectFor(const Rect& frame, Size mask, bool isMaskAsTargetSize) {
    const double x = frame.x(), y = frame.y(), w = frame.width(), h = frame.height();
    // A frame without area would cause a division by zero below, so it gets factors of 1, keeps
    // its origin and has negative sides raised to 0.
    if (w <= 0 || h <= 0) {
        viewLabelGenerator.flScaleWidth = viewLabelGenerator.flScaleHeight = 1;
        return Rect(x, y, std::max(0.0, w), std::max(0.0, h));
    }
    if (isMaskAsTargetSize) {
        // The axes scale independently here, so the layout may be stretched. A 200 by 100 frame on
        // a 1000 by 1000 target gets factors 5 and 10, and font sizes follow the 10.
        viewLabelGenerator.flScaleWidth = mask.width / w;
        viewLabelGenerator.flScaleHeight = mask.height / h;
        return Rect(x * mask.width / w, y * mask.height / h, mask.width, mask.height);
    }
    double width, height;
    // The longer side is tried first against half the mask, and the other side takes over if the
    // result is too big. For a 100 by 80 frame in a 400 by 200 mask, width 200 would need height
    // 160, over the 100 available, so the result is 125 by 100 with both factors 1.25.
    if (w >= h) {
        width = mask.width / 2;
        height = h / w * mask.width / 2;
        if (height > std::floor(mask.height / 2)) {
            height = mask.height / 2;
            width = w / h * mask.height / 2;
        }
    } else {
        height = mask.height / 2;
        width = w / h * mask.height / 2;
        if (width > std::floor(mask.width / 2)) {
            width = mask.width / 2;
            height = h / w * mask.width / 2;
        }
    }
    viewLabelGenerator.flScaleWidth = width / w;
    viewLabelGenerator.flScaleHeight = height / h;
    return Rect(x * viewLabelGenerator.flScaleWidth, y * viewLabelGenerator.flScaleHeight, width, height);
}

// For an inner length of 40 in 100, centre gives 30, end gives 60 and other values give 0. An
// inner length above the outer one gives a negative origin for centre and end.
Point ViewStyleGenerator::resolveOriginForNewSize(Size size, Size outer, std::int64_t xPosition,
                                                  std::int64_t yPosition) {
    auto along = [](double inner, double whole, std::int64_t position) {
        if (position == StylePositionCenter) return whole / 2 - inner / 2;
        if (position == StylePositionEnd) return whole - inner;
        return 0.0;
    };
    return {along(size.width, outer.width, xPosition), along(size.height, outer.height, yPosition)};
}

// Makes the longer side 66% of the view's longer side, even when the two lie on different axes. A
// 300 by 100 item in a 375 by 600 view gets 0.66 * 600 / 300 = 1.32; an item with no size gets 1.
float ViewStyleGenerator::calculateScaleFromCurrentSize(Size current, Size view) {
    const double currentSide = std::max(current.width, current.height);
    if (currentSide <= 0) return 1.0f;
    return static_cast<float>(0.66 * std::max(view.width, view.height) / currentSide);
}

RenderItemsContainerPtr ViewStyleGenerator::renderItemContainerFromStyleDetailInfo(
    const StyleDetailInfoPtr& layout, bool isInvertEnabled, Size mask, const Color& textColor,
    const Color& inverseColor, bool isMaskAsTargetSize) {
    if (!layout) return nullptr;
    auto out = std::make_shared<RenderItemsContainer>();
    // Must precede the loop, since this call sets the factors each line view is scaled by.
    const Rect frame = getScaledRectFor(layout->getFrame(), mask, isMaskAsTargetSize);
    out->viewContainer = StyleTextView::initWithFrame(frame);
    out->viewContainer->setBackgroundColor(layout->getBackgroundColor().value_or(Color::clear()));
    for (const auto& line : layout->arrMuLabelDetailInfo) {
        if (!line) continue;
        if (auto view = viewLabelGenerator.generateLabelFromLabelDetailInfo(*line, textColor, inverseColor,
                                                                            isInvertEnabled)) {
            // The list and the container hold the same views in the same order. Null lines are
            // skipped, so an index here can differ from the line's index in the layout.
            out->renderItems.push_back(view);
            out->viewContainer->addSubview(view);
        }
    }
    return out;
}

RenderItemsContainerPtr ViewStyleGenerator::generateViewFromStyleDetailsInfo(const StyleDetailInfoPtr& layout,
                                                                             bool isInvertEnabled, Size mask,
                                                                             const Color& textColor,
                                                                             const Color& inverseColor,
                                                                             bool isMaskAsTargetSize) {
    auto out = renderItemContainerFromStyleDetailInfo(layout, isInvertEnabled, mask, textColor, inverseColor,
                                                      isMaskAsTargetSize);
    // A null layout has already produced a null result, so the layout is read only when present.
    // With boolImageAsLayer set, the image is left out of these views.
    if (!out || !layout->hasBackgroundImage || layout->boolImageAsLayer) return out;
    const Size content = out->viewContainer->bounds().size;
    Rect rect = out->viewContainer->frame();
    if (layout->boolBackgroundFrameCustom) {
        // Only the size of the custom frame is used; its origin is ignored, and the two position
        // values place it within the content instead.
        const Size size{layout->rectBackgroundFrame.width() * viewLabelGenerator.flScaleWidth,
                        layout->rectBackgroundFrame.height() * viewLabelGenerator.flScaleHeight};
        rect = Rect(resolveOriginForNewSize(size, content, layout->xPosEnum, layout->yPosEnum), size);
    }
    // The background: the text colour seen through the image's alpha. A missing image
    // leaves an empty mask, so nothing shows.
    auto background = StyleTextView::initWithFrame(rect);
    // The fill and its mask sit in the background view's own coordinates, hence the zero origin;
    // rect already carries the offset.
    auto fill = ui::View::create(Rect(Point{}, rect.size));
    fill->setBackgroundColor(textColor);
    auto imageMask = ui::ImageView::create();
    imageMask->setFrame(Rect(Point{}, rect.size));
    imageMask->setImage(
        ImageEffects::vrn_imageWithName(layout->strBackgroundImage, platform::foundation::Bundle::main()));
    // The image is stretched to the whole rect, without keeping its proportions.
    imageMask->contentMode = ui::ContentMode::ScaleToFill;
    fill->maskView = imageMask;
    // The qualified call runs View's own addSubview, bypassing any override in StyleTextView.
    background->View::addSubview(fill);
    background->accessibilityIdentifier = "StyleBackgroundImage";
    out->viewContainer->addSubview(background);
    return out;
}

} // namespace tintora
