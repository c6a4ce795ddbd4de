#pragma once
// A collection-view cell that shrinks while pressed. Selection stays with the collection
// view; the cell reports nothing itself.

#include "platform/ui/CollectionViewCell.h"
#include "ui/PressAnimation.h"

namespace tintora {

class UIHighlightableCVCell : public platform::ui::CollectionViewCell, public PressAnimation {
public:
    using CollectionViewCell::CollectionViewCell;
    std::string className() const override { return "UIHighlightableCVCell"; }

    void touchesBegan(const std::set<platform::ui::Touch*>& touches,
                      const platform::ui::Event* event) override;
    void touchesMoved(const std::set<platform::ui::Touch*>& touches,
                      const platform::ui::Event* event) override;
    void touchesEnded(const std::set<platform::ui::Touch*>& touches,
                      const platform::ui::Event* event) override;
    void touchesCancelled(const std::set<platform::ui::Touch*>& touches,
                          const platform::ui::Event* event) override;
};

} // namespace tintora
