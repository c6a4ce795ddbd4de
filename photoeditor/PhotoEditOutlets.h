#pragma once
// The photo editor's views and the objects its tools run on, as one record: the editor
// holds them (other code and tests reach them by these names); the scene and the tool
// panels build and show them.

#include "content/ArtworksPanel.h"
#include "photoeditor/CurveTuneManager.h"
#include "photoeditor/LensBlurManager.h"
#include "photoeditor/PEAllEditManager.h"
#include "photoeditor/PhotoEditingToolBar.h"
#include "photoeditor/PhotoFilterView.h"
#include "photoeditor/TuneView.h"
#include "photoeditor/VRZoomableImageView.h"
#include "photoeditor/VignetteManager.h"
#include "text/TextPanelView.h"
#include "ui/TouchIgnorableView.h"

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <memory>

namespace tintora {

struct PhotoEditOutlets {
    std::shared_ptr<platform::ui::View> viewTopBar;
    std::shared_ptr<VRZoomableImageView> vrZoomableView;
    std::shared_ptr<platform::ui::View> viewFilterPanel, viewTunePanel, viewTextPanelContainer,
        viewStickerPanel;
    std::shared_ptr<TouchIgnorableView> viewPEPanelContainer;
    std::shared_ptr<platform::ui::Button> btnSave, btnBack;
    std::unique_ptr<PEAllEditManager> peAllEditManager;
    // What the chain renders: the panels change it and apply it (see PhotoEditParams).
    PhotoEditParams editParams;
    std::shared_ptr<PhotoFilterView> viewPhotoFilter;
    std::shared_ptr<TuneView> tuneView;
    std::shared_ptr<platform::ui::View> viewCurveTunePanel, viewVignettePanel, viewLensBlurPanel;
    std::unique_ptr<CurveTuneManager> curveTuneManager;
    std::unique_ptr<VignetteManager> vignetteManager;
    std::unique_ptr<LensBlurManager> lensBlurManager;
    std::shared_ptr<TextPanelView> viewTextPanel;
    std::shared_ptr<ArtworksPanel> artworksPanel;
    std::shared_ptr<PhotoEditingToolBar> photoEditingToolBar;
    // The blurred strips above and below the screen on a phone with a notch.
    std::shared_ptr<platform::ui::View> topView, bottomView;
    // The panel shown last (it fades while the next one slides in).
    std::shared_ptr<platform::ui::View> viewWillDissmissPanel;
};

} // namespace tintora
