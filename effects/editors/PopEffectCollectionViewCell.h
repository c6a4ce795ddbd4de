#pragma once
// One swatch of the pop editor's list: a colour disc (or the no-effect mark) and, under it,
// the selection mark.

#include "effects/core/PhotoPopEffect.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"

namespace tintora {

class PopEffectCollectionViewCell : public platform::ui::CollectionViewCell {
public:
    using CollectionViewCell::CollectionViewCell;
    std::string className() const override { return "PopEffectCollectionViewCell"; }
    void didCreate() override;
    void layoutSubviews() override;

    std::shared_ptr<platform::ui::ImageView> noneView;
    std::shared_ptr<platform::ui::ImageView> selectedView;
    platform::ui::ViewPtr colorView;

    void configure(PhotoPopEffectType type);
    // "popEffect_" and the preset's name: what scripts tap.
    static std::string identifierFor(PhotoPopEffectType type);
};

} // namespace tintora
