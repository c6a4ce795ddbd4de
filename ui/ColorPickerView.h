#pragma once
// Picks a colour by touching a colour image and dragging a crosshair over it; the colour
// under the crosshair is read back from the rendered picker. Done and cancel close the
// picker with a slide-down.

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "ui/ColorPickerViewDelegate.h"

#include <memory>
#include <optional>

namespace tintora {

class ColorPickerView : public platform::ui::View {
public:
    using View::View;
    // The picker laid out in `frame`: buttons across the top, the colour image below.
    static std::shared_ptr<ColorPickerView> create(const platform::ui::Rect& frame) {
        return platform::ui::make<ColorPickerView>(frame);
    }
    std::string className() const override { return "ColorPickerView"; }
    void didCreate() override;

    std::shared_ptr<platform::ui::ImageView> imgViewCrossHair;
    std::shared_ptr<platform::ui::ImageView> imgViewColors;
    std::optional<platform::graphics::Color> colorChoosed;
    std::shared_ptr<platform::ui::Button> btnDone, btnCancel;

    std::shared_ptr<ColorPickerViewDelegate> customDelegate() const { return m_delegate.lock(); }
    void setCustomDelegate(const std::shared_ptr<ColorPickerViewDelegate>& d) { m_delegate = d; }

    void btnDonePressed();
    void btnCancelPressed();
    void removeColorPicker();
    // The colour at a point of the picker (rounded to the nearest pixel; the right and
    // bottom edges read the last column and row); none outside the picker.
    std::optional<platform::graphics::Color> getPixelColorAtLocation(platform::ui::Point p);
    // The picker rendered at one pixel per point.
    platform::graphics::ImagePtr imageFromView();
    // A hue-by-brightness spectrum used when no colour image is packaged.
    static platform::graphics::ImagePtr spectrumImage(int width, int height);

    void touchesBegan(const std::set<platform::ui::Touch*>& touches,
                      const platform::ui::Event* event) override;
    void touchesMoved(const std::set<platform::ui::Touch*>& touches,
                      const platform::ui::Event* event) override;
    void touchesEnded(const std::set<platform::ui::Touch*>& touches,
                      const platform::ui::Event* event) override;

private:
    void report();
    std::weak_ptr<ColorPickerViewDelegate> m_delegate;
};

} // namespace tintora
