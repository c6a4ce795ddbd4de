#pragma once
// A cell of the font strip: the font's display name set in that font, on a thin white
// outline with rounded corners. Chosen, the name shows fully and the outline is 1 point;
// otherwise the name is half transparent and the outline 0.2 points. The cell carries the
// font file's name without extension as its accessibility identifier.

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Label.h"

namespace tintora {

class StyleCell : public platform::ui::CollectionViewCell {
public:
    using CollectionViewCell::CollectionViewCell;
    static constexpr const char* kNibName = "StyleCell";
    static constexpr const char* kReuseIdentifier = "styleCellIdentifier";
    static constexpr double kAnimationDuration = 0.2;
    std::string className() const override { return "StyleCell"; }
    void didCreate() override;
    void layoutSubviews() override;

    std::shared_ptr<platform::ui::Label> lblName;

    // Animated over 0.2 s; `select` also brings the cell to the front of its superview.
    void select();
    void deselect();
};

} // namespace tintora
