#pragma once
// The tone-curve tool: four curves (composite RGB, red, green, blue), one record each,
// edited on a grid over the photo (curve 0 of the grid shows the composite, curve 1 the
// selected colour channel) and handed to the editor's PhotoEditParams as four point lists.
// Its panel has the four channel tabs, a toggle for the grid and Reset (all four channels).

#include "photoeditor/CurveTuneView.h"
#include "photoeditor/CurveView.h"
#include "photoeditor/PEAllEditManager.h"
#include "photoeditor/TabBarManagerDelegate.h"
#include "photoeditor/model/CurveTune.h"

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace tintora {

class CurveTuneManager : public CurveGridDelegate, public CurveTuneViewDelegate {
public:
    ~CurveTuneManager() override;
    static const std::vector<platform::graphics::Point>& defaultCurvePoints();
    void addCurveToneControllerInView(const platform::ui::ViewPtr& host,
                                      const platform::graphics::ImagePtr& image,
                                      TabBarManagerDelegate* delegate = nullptr);
    void setPEAllEditManager(PEAllEditManager* manager, PhotoEditParams* params) {
        m_manager = manager;
        m_params = params;
    }
    void initializeFilters();
    // Restores the records: a channel without a record, or with points that are not a valid
    // curve (fewer than two, outside 0 ... 1, not increasing in x), gets the identity.
    void setCurveTunes(std::vector<std::shared_ptr<CurveTune>> curves);
    const std::vector<std::shared_ptr<CurveTune>>& getCurveTunes() const { return m_curves; }
    std::vector<platform::graphics::Point> getCurvePointsForType(std::int64_t type) const;
    void setCurvePointsForType(std::int64_t type, const std::vector<platform::graphics::Point>& points);
    void manualResetAfterFilterChange();
    void showCurveView() { setIsCurveHidden(false); }
    void hideCurveView() { setIsCurveHidden(true); }
    void setIsCurveHidden(bool hidden);
    void curveSelectionChangedForType(long type) override;
    void onToggleCurveVisibilityClicked() override;
    void onResetClicked() override;
    void toneCurveDidChange(const std::vector<platform::graphics::Point>& points) override;
    void updateUiBasedOnSelectionAndProcessFilterChain(bool process);
    platform::graphics::Color getSelectedTypeColor() const;
    long selectedType() const { return m_selectedType; }
    std::shared_ptr<CurveTuneView> panel() const { return m_panel; }
    std::shared_ptr<CurveView> curveView() const { return m_curveView; }

private:
    void updateImageBasedonPoints(const std::vector<platform::graphics::Point>& points, std::int64_t type);
    void fillMissingChannels();
    void applyEdits();
    PEAllEditManager* m_manager = nullptr;
    PhotoEditParams* m_params = nullptr;
    TabBarManagerDelegate* m_delegate = nullptr;
    std::vector<std::shared_ptr<CurveTune>> m_curves;
    std::shared_ptr<CurveTuneView> m_panel;
    std::shared_ptr<CurveView> m_curveView;
    long m_selectedType = 0;
};

} // namespace tintora
