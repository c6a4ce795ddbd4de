#pragma once
// A side-menu button with the menu's soft drop shadow under it.

#include "app/AllCustomButton.h"

namespace tintora {

class AllCustomButtonWithShadow : public AllCustomButton {
public:
    using AllCustomButton::AllCustomButton;
    std::string className() const override { return "AllCustomButtonWithShadow"; }
    void layoutSubviews() override;
};

} // namespace tintora
