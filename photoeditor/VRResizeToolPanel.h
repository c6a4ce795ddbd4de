#pragma once
// The crop tool's panel at the bottom: a tab bar of the fifteen ratio titles, a strip of
// ten ratio image buttons, and the Rotate, Reset and Skip actions. Choosing "Original"
// resets the tool; any other ratio is sent to the delegate as a size whose larger side is 1.

#include "photoeditor/DZTabToolBar.h"
#include "photoeditor/VRNRatioButtonCollectionView.h"
#include "photoeditor/VRResizeToolPanelDelegate.h"
#include "platform/ui/Button.h"
#include "ui/VRNTabToolbarDelegate.h"

#include <array>
#include <string>

namespace tintora {

class VRResizeToolPanel : public platform::ui::View,
                          public VRNTabToolbarDelegate,
                          public VRNRatioButtonCollectionViewDelegate {
public:
    // The panel's own height (what a nib would fix).
    static constexpr double kPanelHeight = 92;
    static constexpr int kRatioCount = 15;
    static const std::array<const char*, kRatioCount>& ratioTitles();
    // (1, 1) for an index below 2 or above 14.
    static platform::graphics::Size getRatioSizeFor(long index);

    explicit VRResizeToolPanel(const platform::ui::Rect& frame);
    // Sits at the bottom of `parent`, as wide as it.
    static std::shared_ptr<VRResizeToolPanel> initForParent(const platform::ui::View& parent);
    static std::shared_ptr<VRResizeToolPanel> initWithFrame(const platform::ui::Rect& frame) {
        return platform::ui::make<VRResizeToolPanel>(frame);
    }
    std::string className() const override { return "VRResizeToolPanel"; }
    void didCreate() override;
    void layoutSubviews() override;

    std::shared_ptr<VRNRatioButtonCollectionView> colViewRatioContainer;
    platform::ui::ViewPtr viewRatioContainer;
    std::shared_ptr<DZTabToolBar> ratioTabBar;
    std::shared_ptr<platform::ui::Button> btnRotate, btnReset, btnSkip;

    std::shared_ptr<VRResizeToolPanelDelegate> customDelegate() const { return m_delegate.lock(); }
    void setCustomDelegate(const std::shared_ptr<VRResizeToolPanelDelegate>& d) { m_delegate = d; }

    void adjustRatioButtonContainer();
    void addRatioTabToolBar();
    void selectedRatioButtonNo(std::int64_t index) override;
    void tabToolPressed(long index) override;
    void imageRotateClockWiseAction();
    void resetAllAction();
    void skipAction();
    void deselectAllRatio();

private:
    void layoutRows();
    std::shared_ptr<platform::ui::Button> makeAction(const std::string& title, const std::string& action,
                                                     void (VRResizeToolPanel::*handler)());
    std::weak_ptr<VRResizeToolPanelDelegate> m_delegate;
};

} // namespace tintora
