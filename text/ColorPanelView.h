#pragma once
// A fuller colour panel around the text colour strip: a free colour picker that slides up
// over the panel from the first swatch, an invert toggle and a transparency slider, all
// reported to one delegate. The text panel uses the strip directly; this panel is kept for
// hosts that want the picker and the invert choice too.

#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "ui/ColorCollectionView.h"
#include "ui/ColorCollectionViewDelegate.h"
#include "ui/ColorPickerView.h"
#include "ui/ColorPickerViewDelegate.h"
#include "ui/ColorProperty.h"
#include "ui/VRNSlider.h"

#include <memory>

namespace tintora {

// Every operation is optional: the defaults stand for "not answered".
class ColorPanelViewDelegate {
public:
    virtual ~ColorPanelViewDelegate() = default;
    // The view the panel lives in; nullptr keeps the picker from opening.
    virtual platform::ui::ViewPtr parentView() { return nullptr; }
    // False when the delegate does not take finished colours.
    virtual bool finishPickingColor(const platform::graphics::Color&, const platform::graphics::Color&) {
        return false;
    }
    virtual void colorSelectionOfColorPicker(const platform::graphics::Color&,
                                             const platform::graphics::Color&) {}
    // False when the delegate does not handle a cancelled pick.
    virtual bool colorSelectionOfColorPickerCanceled() { return false; }
    virtual void invertValueChanged(bool) {}
    virtual void opacityDidChanged(double) {}
};

class ColorPanelView : public platform::ui::View,
                       public ColorCollectionViewDelegate,
                       public ColorPickerViewDelegate {
public:
    using View::View;
    static std::shared_ptr<ColorPanelView> initWithFrame(const platform::ui::Rect& frame) {
        return platform::ui::make<ColorPanelView>(frame);
    }
    std::string className() const override { return "ColorPanelView"; }
    void didCreate() override;

    std::shared_ptr<ColorCollectionView> viewColColor;
    std::shared_ptr<VRNSlider> slTransparency;
    std::shared_ptr<platform::ui::Button> btnInvert;
    std::shared_ptr<ColorPickerView> viewColorPicker;
    std::shared_ptr<ColorProperty> lastSelectedColorProperty;
    platform::ui::Point pointColorPickerCrossCenter;

    void setCustomDelegate(const std::shared_ptr<ColorPanelViewDelegate>& d) { m_delegate = d; }
    void setInvertButtonSelection(bool selected);
    void btnInvertPressed();
    void slTransparencyValueChanged();

    void finishColorSelectionWithColorProperty(const std::shared_ptr<ColorProperty>& property) override;
    void currentColorSelectionOfColorPicker(const std::optional<platform::graphics::Color>& color) override;
    void didFinishColorSelectionOfColorPicker(const platform::graphics::Color& color) override;
    void didCancelColorSelectionOfColorPicker() override;

    static platform::graphics::Color getInverseColorOfColor(const platform::graphics::Color& color);
    // Light when (299 R + 587 G + 114 B) / 1000 >= 0.5.
    static bool isColorLight(const platform::graphics::Color& color);

private:
    void showPicker(const std::shared_ptr<ColorPanelViewDelegate>& delegate);
    std::weak_ptr<ColorPanelViewDelegate> m_delegate;
};

} // namespace tintora
