#pragma once
// The image view of a grid cell: a plain image view with no behaviour of its own.

#include "platform/ui/ImageView.h"

namespace tintora {

class COLGridImageView : public platform::ui::ImageView {
public:
    using platform::ui::ImageView::ImageView;
    std::string className() const override { return "COLGridImageView"; }
};

} // namespace tintora
