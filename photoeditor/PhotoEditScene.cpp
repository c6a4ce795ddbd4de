/*
 * Assembles the editor's view tree and leaves each view in the outlets struct, which the later
 * steps read back. build comes first: addToolBar moves the container and unhides the canvas that
 * it made. The order of addSubview calls is the stacking order, so the canvas lies lowest, the
 * panels and top bar over it, and whatever the later calls add lies above those.
 */
#include "photoeditor/PhotoEditScene.h"

#include "device/DeviceDetector.h"

#include "platform/graphics/Font.h"
#include "platform/ui/VisualEffectView.h"

namespace tintora {

namespace ui = platform::ui;

void PhotoEditScene::build(PhotoEditOutlets& o, ui::View& root, ui::Rect panelArea, double topBarHeight,
                           const Actions& actions) {
    const ui::Size size = root.bounds().size;
    o.vrZoomableView = VRZoomableImageView::create(root.bounds());
    o.vrZoomableView->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    o.vrZoomableView->accessibilityIdentifier = "vrZoomableView";
    root.addSubview(o.vrZoomableView);
    // Captures by reference, which is fine as it runs only inside build. The four hosts share one
    // frame and overlap completely, so which panel is seen depends on what is shown or hidden
    // later.
    auto makeHost = [&](const std::string& id) {
        auto host = ui::View::create(panelArea);
        host->accessibilityIdentifier = id;
        host->setClipsToBounds(true);
        host->userInteractionEnabled = true;
        root.addSubview(host);
        return host;
    };
    o.viewFilterPanel = makeHost("viewFilterPanel");
    o.viewTunePanel = makeHost("viewTunePanel");
    o.viewTextPanelContainer = makeHost("viewTextPanelContainer");
    o.viewStickerPanel = makeHost("viewStickerPanel");
    // Starts at the same frame as the hosts; addToolBar later changes only its y.
    o.viewPEPanelContainer = TouchIgnorableView::create(panelArea);
    o.viewPEPanelContainer->setClipsToBounds(true);
    o.viewPEPanelContainer->accessibilityIdentifier = "viewPEPanelContainer";
    root.addSubview(o.viewPEPanelContainer);

    o.viewTopBar = ui::View::create(ui::Rect(0, 0, size.width, topBarHeight));
    o.viewTopBar->accessibilityIdentifier = "viewTopBar";
    root.addSubview(o.viewTopBar);
    o.btnBack = ui::Button::create(ui::ButtonType::Custom);
    o.btnBack->setTitle("Back");
    o.btnBack->setTitleColor(ui::Color::white());
    o.btnBack->setFont(platform::graphics::Font::systemFont(16));
    o.btnBack->accessibilityIdentifier = "btnBackPressed";
    o.btnBack->setFrame(ui::Rect(8, 4, 64, 36));
    // The handler holds its own copy of the callback, so the caller's Actions may go away once
    // build returns.
    o.btnBack->addTarget([back = actions.back](ui::Control&) { back(); }, ui::ControlEventTouchUpInside);
    o.viewTopBar->addSubview(o.btnBack);
    o.btnSave = ui::Button::create(ui::ButtonType::Custom);
    o.btnSave->setTitle("Save");
    o.btnSave->setTitleColor(ui::Color::white());
    o.btnSave->setFont(platform::graphics::Font::systemFont(16, platform::graphics::FontWeight::Semibold));
    o.btnSave->accessibilityIdentifier = "btnSavePressed";
    // Mirrors Back's 8-point margin: on a 390-point width x is 318 and the button ends at 382. The
    // flexible left margin keeps that gap if the bar changes width.
    o.btnSave->setFrame(ui::Rect(size.width - 72, 4, 64, 36));
    o.btnSave->autoresizingMask = ui::FlexibleLeftMargin;
    o.btnSave->addTarget([save = actions.save](ui::Control&) { save(); }, ui::ControlEventTouchUpInside);
    o.viewTopBar->addSubview(o.btnSave);
}

void PhotoEditScene::addToolBar(PhotoEditOutlets& o, ui::View& root,
                                const std::shared_ptr<VRToolBarDelegate>& delegate, double toolBarHeight,
                                double bottomArea) {
    const ui::Size size = root.bounds().size;
    o.photoEditingToolBar = VRToolBar::initWithFrame<PhotoEditingToolBar>(
        ui::Rect(0, size.height - toolBarHeight, size.width, toolBarHeight));
    o.photoEditingToolBar->customDelegate = delegate;
    o.photoEditingToolBar->accessibilityIdentifier = "photoEditingToolBar";
    root.addSubview(o.photoEditingToolBar);
    if (!DeviceDetector::isIPad()) o.photoEditingToolBar->adjustToolsForMaxVisibleTool(5.5, 10);
    // Keeps x, width and height and moves only y. With a height of 844, a bar of 80, a container
    // of 120 and no bottomArea, y is 644 and the container ends at 764, where the bar begins; a
    // bottomArea lifts it by that much more.
    auto f = o.viewPEPanelContainer->frame();
    o.viewPEPanelContainer->setFrame(
        ui::Rect(f.x(), size.height - toolBarHeight - f.height() - bottomArea, f.width(), f.height()));
    o.vrZoomableView->setHidden(false);
}

void PhotoEditScene::addNotchStrips(PhotoEditOutlets& o, ui::View& root) {
    const ui::Size size = root.bounds().size;
    o.topView = ui::VisualEffectView::create(ui::BlurEffectStyle::Dark);
    o.topView->setFrame(ui::Rect(0, 0, size.width, 44));
    // The strip spans y 0 to 44, over Back and Save at 4 to 40. Were it to take touches, neither
    // button could be pressed once it lies on top.
    o.topView->userInteractionEnabled = false;
    root.addSubview(o.topView);
    o.bottomView = ui::VisualEffectView::create(ui::BlurEffectStyle::Dark);
    o.bottomView->setFrame(ui::Rect(0, size.height - 34, size.width, 34));
    o.bottomView->userInteractionEnabled = false;
    root.addSubview(o.bottomView);
}

} // namespace tintora
