#pragma once
// The photo editor's tune panel: eleven tabs (one per tune), one slider from -100 to 100
// with its position as a whole number, and Reset. The slider moves the selected tune of
// the active project (its record is the tune's one value, which the editor's PhotoEditParams
// hold) and applies the editor's parameters to its chain.

#include "photoeditor/PEAllEditManager.h"
#include "photoeditor/PETabToolbar.h"
#include "projects/services/PhotoEditorProject.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "ui/VRNTabToolbarDelegate.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace tintora {

class TuneViewDelegate {
public:
    virtual ~TuneViewDelegate() = default;
    virtual void didFinishTuningWithImage(const platform::graphics::ImagePtr& image) { (void)image; }
};

class TuneView : public platform::ui::View, public VRNTabToolbarDelegate {
public:
    static constexpr const char* kNibName = "Tune";
    static const std::array<const char*, 11> kTitles;
    using View::View;
    static std::shared_ptr<TuneView> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<TuneView>(frame);
    }
    ~TuneView() override;
    std::string className() const override { return "TuneView"; }
    // Builds the nib's views, then awakeFromNib.
    void didCreate() override;
    void awakeFromNib();
    void layoutSubviews() override;

    std::shared_ptr<PETabToolbar> tabToolBar;
    std::int64_t selectedIndex = 0;
    bool isTuneChanged = false;
    std::shared_ptr<platform::ui::Label> labelSliderValue;
    std::shared_ptr<platform::ui::Slider> sliderTune;
    std::shared_ptr<platform::ui::View> tabToolbarContainer;
    std::shared_ptr<platform::ui::Button> btnReset;
    std::shared_ptr<PhotoEditorProject> project;
    PEAllEditManager* peAllEditManager = nullptr;
    PhotoEditParams* editParams = nullptr;

    std::shared_ptr<TuneViewDelegate> customDelegate() const { return m_delegate.lock(); }
    void setCustomDelegate(const std::shared_ptr<TuneViewDelegate>& d) { m_delegate = d; }

    void setToolBar();
    void initializeElements();
    void initHSBCFilter() {}
    void setDefaultTunes();
    void tabToolPressed(long index) override;
    void setSliderValueForIndex(std::int64_t index);
    void updateSliderValueForTune(std::int64_t kind);
    void sliderTuneAction();
    void setTuneValues(double sliderPosition);
    float convertedValueFrom(double sliderPosition, std::int64_t kind);
    void btnResetAction();
    void updateSliderValuesAndShouldApply(bool apply);
    void applyTune() { isTuneChanged = false; }

    // The slider position after snapping: strictly between -2 and 2 becomes 0.
    static double snappedSliderPosition(double position);
    // The label text for a slider position ("%d" of the truncated position).
    static std::string labelText(double position);

private:
    // Runs the chain with the editor's parameters.
    void applyEdits();
    std::weak_ptr<TuneViewDelegate> m_delegate;
};

} // namespace tintora
