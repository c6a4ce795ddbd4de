#pragma once
// The text tool's colour strip: the swatches of "TextToolColorPanelProperties" (plain
// colours and textures), square cells sized by device, the first swatch chosen at start and
// the chosen swatch kept at its size. The sticker panel shows the same strip.

#include "ui/ColorCollectionView.h"

namespace tintora {

class VRColorCollectionView : public ColorCollectionView {
public:
    static constexpr const char* kColorPlist = "TextToolColorPanelProperties";

    explicit VRColorCollectionView(const platform::ui::Rect& frame) : ColorCollectionView(frame) {}
    static std::shared_ptr<VRColorCollectionView> initWithFrame(const platform::ui::Rect& frame) {
        return ColorCollectionView::initWithFrame<VRColorCollectionView>(frame);
    }
    std::string className() const override { return "VRColorCollectionView"; }

    std::string getColorPlist() const override { return kColorPlist; }
    std::int64_t getSelectedColorIndex() const override { return 0; }
    // Square: the width over 6.5 (16.5 on a pad), at most one and a half times the height,
    // rounded to whole points.
    platform::ui::Size getCellSize() override;
    double getCellZoomScale() const override { return 1.0; }

    // The side `getCellSize` gives for a strip of `stripSize` on a pad or elsewhere.
    static double cellSide(platform::ui::Size stripSize, bool pad);
};

} // namespace tintora
