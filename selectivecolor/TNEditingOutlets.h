#pragma once
// The selective-colour editor's views, as one record: the editor holds them (other code and
// tests reach them by these names); the scene, the panels and the touch layer build and
// move them.

#include "selectivecolor/TNCanvasViewGL.h"
#include "selectivecolor/TNLoupe.h"
#include "selectivecolor/TNRecolorPanel.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/Slider.h"
#include "platform/ui/View.h"

#include <memory>

namespace tintora {

struct TNEditingOutlets {
    // ---- views made in code
    platform::ui::ViewPtr subView;
    std::shared_ptr<TNCanvasViewGL> canvasView;
    std::shared_ptr<platform::ui::ImageView> compareImageView;
    platform::ui::ViewPtr subViewForBrushLabelMove;
    platform::ui::ViewPtr brushLabel;
    platform::ui::ViewPtr brushLabelBorder;
    TNLoupe loupe;
    std::shared_ptr<platform::ui::ImageView> imageViewForbrushSet;
    std::shared_ptr<TNRecolorPanel> recolorPanel;
    std::shared_ptr<platform::ui::PanGestureRecognizer> panges;
    std::shared_ptr<platform::ui::PinchGestureRecognizer> pinchges;

    // ---- the scene's views (built in code by `loadView`)
    platform::ui::ViewPtr TopView;
    platform::ui::ViewPtr visualEffectTopView;
    platform::ui::ViewPtr BottomView;
    platform::ui::ViewPtr visualEffectBottomView;
    std::shared_ptr<platform::ui::Button> colorButton;
    std::shared_ptr<platform::ui::Button> grayButton;
    std::shared_ptr<platform::ui::Button> reColorButton;
    std::shared_ptr<platform::ui::Button> panButton;
    platform::ui::ViewPtr subViewForBrushButton;
    std::shared_ptr<platform::ui::Slider> BrushSlider;
    std::shared_ptr<platform::ui::Button> brush20;
    std::shared_ptr<platform::ui::Button> brush40;
    std::shared_ptr<platform::ui::Button> brush60;
    std::shared_ptr<platform::ui::Button> brush80;
    platform::ui::ViewPtr effectViewBrushSizeAdjust;
    std::shared_ptr<platform::ui::Button> undoButton;
    std::shared_ptr<platform::ui::Button> redoButton;
    std::shared_ptr<platform::ui::Button> btnCompare;
    platform::ui::ViewPtr recolorPanelContainerParent;
    platform::ui::ViewPtr recolorPanelContainer;
    std::shared_ptr<platform::ui::Button> btnBrush;
    std::shared_ptr<platform::ui::Button> btnFit;
    std::shared_ptr<platform::ui::Button> btnSave;
    std::shared_ptr<platform::ui::Button> btnBack;
};

} // namespace tintora
