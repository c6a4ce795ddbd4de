#pragma once
// What the collage document asks of the collage editor screen: it tells it about cell
// selection and swaps, and it sizes the editor's shadow container around the canvas when
// the output ratio changes. The editor screen implements this; the document holds it
// weakly.

#include "platform/ui/View.h"

#include <memory>

namespace tintora {

class COLEditingViewControllerInterface {
public:
    virtual ~COLEditingViewControllerInterface() = default;
    // After a grid cell was selected (YES) or deselected (NO), and after a deselect-all.
    virtual void resizeAbleGridViewIsSelected(bool selected) = 0;
    // The grid selection moved from one cell to another.
    virtual void cellSelectionChanged(platform::ui::View* cell) = 0;
    // The shape canvas's selection changed (either may be null).
    virtual void cellSelectionChangedSelectedDeSelected(platform::ui::View* selected,
                                                        platform::ui::View* deselected) = 0;
    // Two shape cells exchanged their photos.
    virtual void cellSwapCompletedSrcDest(platform::ui::View* source, platform::ui::View* destination) = 0;
    // The container around the canvas whose frame and centre a ratio change sets.
    virtual platform::ui::ViewPtr viewMainLayoutContainerShadow() = 0;
};

} // namespace tintora
