#pragma once
// The panel that slides up in recolour mode: the algorithm tabs, the palette strip of the
// user's preferred colours and, behind the palette's first cell, the HSB picker. Every colour
// change and the chosen algorithm go to the owner; a colour confirmed in the picker is
// remembered among the preferred colours.

#include "platform/ui/View.h"
#include "selectivecolor/TNColorCollectionView.h"
#include "selectivecolor/TNColorPickerView.h"
#include "selectivecolor/TNRecolorPanelDelegate.h"
#include "selectivecolor/TNRecolorToolbar.h"
#include "ui/VRNTabToolbarDelegate.h"

#include <memory>
#include <optional>

namespace tintora {

class TNRecolorPanel : public platform::ui::View,
                       public VRNTabToolbarDelegate,
                       public TNColorPickerViewDelegate,
                       public TNColorCollectionViewDelegate {
public:
    static constexpr double kToolbarStripHeight = 40;

    using View::View;
    static std::shared_ptr<TNRecolorPanel> initWithFrame(const platform::ui::Rect& frame) {
        return platform::ui::make<TNRecolorPanel>(frame);
    }
    std::string className() const override { return "TNRecolorPanel"; }
    void didCreate() override;

    platform::ui::ViewPtr viewRecolorModeContainer;
    std::shared_ptr<TNColorCollectionView> colorCollectionView;
    std::shared_ptr<TNRecolorToolbar> recolorToolbar;
    std::shared_ptr<TNColorPickerView> viewColorPicker;

    std::shared_ptr<TNRecolorPanelDelegate> customDelegate() const { return m_customDelegate.lock(); }
    void setCustomDelegate(const std::shared_ptr<TNRecolorPanelDelegate>& d) { m_customDelegate = d; }

    std::optional<platform::graphics::Color> getSelectedColor() const;
    void initColorPicker();

    // VRNTabToolbarDelegate
    void tabToolPressed(long index) override;
    // TNColorCollectionViewDelegate
    void colorSelectedFromColorCollection(const platform::graphics::Color& color) override;
    void colorPickerSelectedFromColorCollection() override;
    // TNColorPickerViewDelegate
    void currentColorSelectionOfColorPicker(const platform::graphics::Color& color) override;
    void didFinishColorSelectionOfColorPicker(const platform::graphics::Color& color) override;
    void didCancelColorSelectionOfColorPicker() override;

private:
    void initialize();
    std::weak_ptr<TNRecolorPanelDelegate> m_customDelegate;
};

} // namespace tintora
