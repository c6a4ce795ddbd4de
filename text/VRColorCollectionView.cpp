/*
 * Sizes the colour strip's square cells from its bounds and the device idiom.
 */
#include "text/VRColorCollectionView.h"

#include "platform/ui/DeviceProfile.h"

#include <algorithm>
#include <cmath>

namespace tintora {

double VRColorCollectionView::cellSide(platform::ui::Size stripSize, bool pad) {
    const double k = pad ? 16.5 : 6.5;
    // On a phone, 360 by 36 gives min(55.4, 54) = 54; on a pad, 768 by 36 gives 47.
    return std::round(std::min(stripSize.width / k, stripSize.height * 1.5));
}

platform::ui::Size VRColorCollectionView::getCellSize() {
    const bool pad = platform::ui::DeviceProfile::current().idiom == platform::ui::UserInterfaceIdiom::Pad;
    const double side = cellSide(bounds().size, pad);
    sizeCell = platform::ui::Size{side, side};
    return sizeCell;
}

} // namespace tintora
