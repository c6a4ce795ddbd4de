#pragma once
// A row of the landing list: it hosts one panel view at a time.

#include "platform/ui/CollectionViewCell.h"

namespace tintora {

class LandingCVCell : public platform::ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "LandingCVCell";
    using CollectionViewCell::CollectionViewCell;
    std::string className() const override { return "LandingCVCell"; }

    platform::ui::ViewPtr panelView;
    // Takes the previous panel out (when this cell still holds it) and lays `panel` over the
    // cell's bounds.
    void loadPanel(const platform::ui::ViewPtr& panel);
    // The cell gets its size after it is handed out: the panel follows it here.
    void layoutSubviews() override;

private:
    void sizePanel();
    platform::ui::Size m_panelSize{-1, -1};
};

} // namespace tintora
