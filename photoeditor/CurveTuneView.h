#pragma once
// The curves tool's panel: the four channel tabs ("RGB", "RED", "GREEN", "BLUE"), a button
// that shows or hides the grid and Reset, each told to the curves controller.

#include "photoeditor/PEToolPanelView.h"

namespace tintora {

class CurveTuneViewDelegate {
public:
    virtual ~CurveTuneViewDelegate() = default;
    virtual void curveSelectionChangedForType(long type) = 0;
    virtual void onToggleCurveVisibilityClicked() = 0;
    virtual void onResetClicked() = 0;
};

class CurveTuneView : public PEToolPanelView {
public:
    using PEToolPanelView::PEToolPanelView;
    std::string className() const override { return "CurveTuneView"; }
    // The panel filling `host`, the "RGB" tab selected.
    static std::shared_ptr<CurveTuneView> createInView(const platform::ui::ViewPtr& host);
    void setCurveValueUpdatedDelegate(CurveTuneViewDelegate* delegate) { m_customDelegate = delegate; }
    long getSelectedType() const { return selectedType; }
    void tabToolPressed(long index) override;
    void onToggleButtonTouched();
    void onResetButtonTouched();
    void layoutSubviews() override;

    std::shared_ptr<platform::ui::Button> btnToggle;

protected:
    void resetTouched() override { onResetButtonTouched(); }

private:
    CurveTuneViewDelegate* m_customDelegate = nullptr;
};

} // namespace tintora
