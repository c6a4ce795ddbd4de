#pragma once
// One L-shaped corner bracket of the crop rectangle: a 22 × 22 clear view with a 22 × 2 and
// a 2 × 22 bar in the crop-handler colour, placed by corner type (0 upper left, 1 upper
// right, 2 lower right, 3 lower left).

#include "platform/ui/View.h"

namespace tintora {

class CropCornerView : public platform::ui::View {
public:
    static constexpr double kSize = 22;
    static constexpr double kBarThickness = 2;

    explicit CropCornerView(int cornerType);
    static std::shared_ptr<CropCornerView> initWithCornerType(int cornerType) {
        return platform::ui::make<CropCornerView>(cornerType);
    }
    std::string className() const override { return "CropCornerView"; }
    void didCreate() override;

    int cornerType() const { return m_type; }
    platform::ui::ViewPtr horizontalBar;
    platform::ui::ViewPtr verticalBar;

private:
    int m_type;
};

} // namespace tintora
