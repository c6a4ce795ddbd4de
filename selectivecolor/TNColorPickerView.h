#pragma once
// The HSB colour picker of the recolour panel: a colour field with a crosshair that picks hue
// and saturation from the pixel under it, and a brightness slider on a gradient of that hue.
// It slides up from the bottom of the view it is shown on; Done and Cancel are reported to the
// delegate, which closes it. The field is rendered once into an ARGB buffer that every
// crosshair move reads four bytes from.

#include "platform/graphics/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/View.h"
#include "selectivecolor/TNColorPickerViewDelegate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tintora {

class TNColorPickerView : public platform::ui::View {
public:
    using View::View;
    static std::shared_ptr<TNColorPickerView> initWithFrame(const platform::ui::Rect& frame) {
        return platform::ui::make<TNColorPickerView>(frame);
    }
    std::string className() const override { return "TNColorPickerView"; }
    void didCreate() override;

    // ---- the picker's views (the layout is ours; the field sits at the parent's origin)
    platform::ui::ViewPtr brightnessSliderBackground;
    std::shared_ptr<platform::ui::Slider> brightnessSlider;
    std::shared_ptr<platform::ui::ImageView> imgViewCrossHair;
    std::shared_ptr<platform::ui::ImageView> imgViewColors;
    platform::ui::ViewPtr viewColorsParent;
    std::shared_ptr<platform::ui::Button> btnDone;
    std::shared_ptr<platform::ui::Button> btnCancel;

    std::vector<std::uint8_t> colorImageData; // ARGB, premultiplied, width x 4 bytes a row
    platform::ui::Size szColorImage;
    double currentHue = 0, currentSaturation = 0, currentBrightness = 0.8, currentAlpha = 1;
    bool shouldIgnoreConcurrentTouches = false;
    platform::ui::Point initialCenter;
    platform::ui::Point initialTouchPoint;
    std::optional<platform::graphics::Color> colorChoosed;

    std::shared_ptr<TNColorPickerViewDelegate> customDelegate() const { return m_customDelegate.lock(); }
    void setCustomDelegate(const std::shared_ptr<TNColorPickerViewDelegate>& d) { m_customDelegate = d; }

    std::optional<platform::graphics::Color> getCurrentColorOfColorPicker() const { return colorChoosed; }
    // Slides up from below `view` until its bottom is `bottomInset` points above the view's
    // bottom (a banner kept in sight below it).
    void presentSelfOnView(const platform::ui::ViewPtr& view, bool animated, std::function<void()> completion,
                           double bottomInset = 0);
    void dismissSelfFromParentAnimated(bool animated);
    void removeColorPicker();

    void btnDonePressed();
    void btnCancelPressed();
    void brightnessSliderChanged();

    void updateSelectedColorHSBValue();
    void updateSliderGradientLayer(bool updateGradient, bool notify);
    // The colour of the field pixel at `p` (parent coordinates used as pixel positions); none
    // when the field cannot be read.
    std::optional<platform::graphics::Color> getPixelColorAtLocation(platform::ui::Point p);
    // The hue-by-saturation field at full brightness: hue runs left to right, saturation from
    // full at the top to none at the bottom.
    static platform::graphics::ImagePtr colorFieldImage(int width, int height);

    void touchesBegan(const std::set<platform::ui::Touch*>& touches,
                      const platform::ui::Event* event) override;
    void touchesMoved(const std::set<platform::ui::Touch*>& touches,
                      const platform::ui::Event* event) override;
    void touchesEnded(const std::set<platform::ui::Touch*>& touches,
                      const platform::ui::Event* event) override;

private:
    void initialize();
    bool renderColorImageData();
    std::weak_ptr<TNColorPickerViewDelegate> m_customDelegate;
};

} // namespace tintora
