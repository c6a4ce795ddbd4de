#pragma once
// What the inspirations strip tells its host (the home screen). Empty defaults; a host
// that returns no container view leaves the strip's superview in charge.

#include "content/InspirationDataModel.h"
#include "platform/ui/View.h"

#include <cstdint>

namespace tintora {

class InspirationCollectionViewCell;

class CVInspirationDelegate {
public:
    virtual ~CVInspirationDelegate() = default;
    virtual void hideInspirationForEmptyCell(bool empty) { (void)empty; }
    virtual void updateCellToVisible(InspirationCollectionViewCell* cell) { (void)cell; }
    virtual platform::ui::ViewPtr cellAnimationContainerView() { return nullptr; }
    virtual void selectedItem(std::int64_t index, platform::graphics::Rect rect,
                              const InspirationDataModelPtr& model) {
        (void)index, (void)rect, (void)model;
    }
};

} // namespace tintora
