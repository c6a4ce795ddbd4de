/*
 * Builds the bracket from two bars, both made at the origin and then centred on the sides that the
 * corner type selects.
 */
#include "photoeditor/CropCornerView.h"

#include "ui/VRNColor.h"

namespace tintora {

namespace ui = platform::ui;

CropCornerView::CropCornerView(int cornerType) : View(ui::Rect{0, 0, kSize, kSize}), m_type(cornerType) {}

void CropCornerView::didCreate() {
    setBackgroundColor(platform::graphics::Color::clear());
    userInteractionEnabled = false;
    horizontalBar = ui::View::create(ui::Rect{0, 0, kSize, kBarThickness});
    verticalBar = ui::View::create(ui::Rect{0, 0, kBarThickness, kSize});
    for (const auto& bar : {horizontalBar, verticalBar}) {
        bar->setBackgroundColor(VRNColor::cropHandlerColor());
        addSubview(bar);
    }
    const bool bottom = m_type == 2 || m_type == 3;
    const bool right = m_type == 1 || m_type == 2;
    // A centre 1 point from the edge puts the 2-point bar flush with it: a bottom bar centred at
    // 21 covers 20 to 22.
    horizontalBar->setCenter({kSize / 2, bottom ? kSize - 1 : 1});
    verticalBar->setCenter({right ? kSize - 1 : 1, kSize / 2});
}

} // namespace tintora
