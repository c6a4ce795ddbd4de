#pragma once
// The photo editor. It works on the active project; for now it shows the project's photo
// through the filter chain and a back control, and its tools join it later.

#include "photoeditor/PEAllEditManager.h"
#include "platform/gl/filters/FilterImageView.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace tintora {

class PhotoEditViewController : public platform::ui::ViewController {
public:
    static constexpr const char* kStoryboardName = "PEMain";
    static constexpr const char* kSceneIdentifier = "PhotoEditViewController";
    static constexpr const char* kSceneIdentifierPad = "PhotoEditViewControlleriPad";
    std::string className() const override { return "PhotoEditViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void btnBackPressed();

    PEAllEditManager* allEditManager() const { return m_manager.get(); }
    std::shared_ptr<platform::gl::FilterImageView> gpuImageView() const { return m_gpuImageView; }

private:
    void applyIfPreviewSizeChanged();
    std::unique_ptr<PEAllEditManager> m_manager;
    std::shared_ptr<platform::gl::FilterImageView> m_gpuImageView;
    std::shared_ptr<platform::ui::View> m_backButton;
    int m_appliedWidth = 0;
    int m_appliedHeight = 0;
    bool m_applied = false;
};

} // namespace tintora
