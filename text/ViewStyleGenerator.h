#pragma once
// Turns a text item's layout into its views: fits the layout into half of the visible canvas
// (or stretches it onto an exact target size for the final render), makes the content view
// and one view per line, and adds the masked background image when the layout has one.

#include "text/RenderItemsContainer.h"
#include "text/StyleDetailInfo.h"
#include "text/ViewLabelGenerator.h"

namespace tintora {

class ViewStyleGenerator {
public:
    ViewLabelGenerator viewLabelGenerator;

    RenderItemsContainerPtr generateViewFromStyleDetailsInfo(const StyleDetailInfoPtr& layout,
                                                             bool isInvertEnabled,
                                                             platform::graphics::Size viewCanvasMaskSize,
                                                             const platform::graphics::Color& textColor,
                                                             const platform::graphics::Color& inverseColor,
                                                             bool isMaskAsTargetSize = false);
    RenderItemsContainerPtr renderItemContainerFromStyleDetailInfo(
        const StyleDetailInfoPtr& layout, bool isInvertEnabled, platform::graphics::Size viewCanvasMaskSize,
        const platform::graphics::Color& textColor, const platform::graphics::Color& inverseColor,
        bool isMaskAsTargetSize);
    // The content view's frame for a layout frame; sets the label generator's factors.
    platform::graphics::Rect getScaledRectFor(const platform::graphics::Rect& frame,
                                              platform::graphics::Size maskSize, bool isMaskAsTargetSize);
    static platform::graphics::Point resolveOriginForNewSize(platform::graphics::Size size,
                                                             platform::graphics::Size superViewSize,
                                                             std::int64_t xPosition, std::int64_t yPosition);
    static float calculateScaleFromCurrentSize(platform::graphics::Size current,
                                               platform::graphics::Size view);
};

} // namespace tintora
