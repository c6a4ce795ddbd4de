/*
 * Creates the picker's view tree with starting geometry, then adjusts it in separate steps that
 * pass their results on through the outlets record. `build` comes first, since the others
 * dereference the views it makes; `style` applies the host's bar height and the decoration,
 * `finishLoading` adapts the buttons to the picker type, and `layout` recomputes frames from the
 * current bounds. The height of `effectView` links the steps: what `style` writes there, `layout`
 * reads. The two text functions at the end do not touch the views.
 */
#include "mediapicker/MediaPickerScene.h"

#include "mediapicker/ImageBundleInfo.h"
#include "mediapicker/PickerColorCategory.h"
#include "mediapicker/PickerViewCategory.h"
#include "platform/ui/DeviceProfile.h"

#include <algorithm>
#include <cstdio>

namespace mediapicker {

namespace ui = platform::ui;
namespace gfx = platform::graphics;

namespace {
constexpr double kPickerTitleRow = 44;
constexpr double kPickerSlideBarHeight = 44;
constexpr double kPickerBannerHeight = 108;
const gfx::Color kPickerPink = gfx::Color::fromBytes(236, 0, 140);
} // namespace

// The views are added to `root` from back to front: pages, blurred top bar, spinner, the two
// full-screen panels, bottom bar and last the warning banner. Moving an `addSubview` call
// therefore changes what covers what.
void MediaPickerScene::build(MediaPickerOutlets& o, ui::View& root, const Actions& actions) {
    // Copies the callback into the button's closure, so `actions` need not outlive `build`. An
    // empty `std::function` is accepted here but throws `std::bad_function_call` once the button
    // is pressed, so each action needs a target.
    auto button = [](const std::string& id, const std::function<void()>& action) {
        auto b = ui::Button::create(ui::ButtonType::System);
        b->accessibilityIdentifier = id;
        b->addTarget([action](ui::Control&) { action(); }, ui::ControlEventTouchUpInside);
        return b;
    };
    const double screenH = root.bounds().height();
    const double safeTop = ui::DeviceProfile::current().safeAreaInsets.top;
    const double safeBottom = ui::DeviceProfile::current().safeAreaInsets.bottom;

    o.viewContainer = ui::View::create(root.bounds());
    o.viewContainer->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    root.addSubview(o.viewContainer);

    o.slideView = ui::PagingSlideView::create(root.bounds());
    o.slideView->accessibilityIdentifier = "slideView";
    o.slideView->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    root.addSubview(o.slideView);

    // The bar spans the safe area inset plus two 44-point rows; with an inset of 47 it is 47 + 44
    // + 44 = 135 high. Only its width is flexible, so resizing `root` leaves this height alone.
    o.effectView = ui::VisualEffectView::create(
        ui::BlurEffectStyle::ExtraLight,
        gfx::Rect(0, 0, root.bounds().width(), safeTop + kPickerTitleRow + kPickerSlideBarHeight));
    o.effectView->accessibilityIdentifier = "effectView";
    o.effectView->autoresizingMask = ui::FlexibleWidth;
    root.addSubview(o.effectView);
    o.lblTitle = ui::Label::create("Select Media");
    o.lblTitle->setFont(gfx::Font::boldSystemFont(17));
    o.lblTitle->setTextAlignment(ui::TextAlignment::Center);
    o.lblTitle->accessibilityIdentifier = "lblTitle";
    o.effectView->addSubview(o.lblTitle);
    o.btnCancel = button("btnCancelPressed", actions.cancel);
    o.btnCancel->setImage(ImageBundleInfo::vrn_imageWithName("IMP_close"));
    o.effectView->addSubview(o.btnCancel);
    o.btnCamera = button("btnCameraPressed", actions.camera);
    o.btnCamera->setImage(ImageBundleInfo::vrn_imageWithName("IMP_camera"));
    o.effectView->addSubview(o.btnCamera);
    o.btnSelectAll = button("btnSelectAllPressed", actions.selectAll);
    o.btnSelectAll->setTitle("Select All");
    o.btnSelectAll->setTitleColor(kPickerPink);
    o.btnSelectAll->setFont(gfx::Font::systemFont(13, gfx::FontWeight::Semibold));
    o.effectView->addSubview(o.btnSelectAll);
    o.slideBarView = ui::make<DLSlideBarView>(gfx::Rect(0, 0, root.bounds().width(), kPickerSlideBarHeight));
    o.slideBarView->accessibilityIdentifier = "slideBarView";
    o.effectView->addSubview(o.slideBarView);

    o.activityImageLoading = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Large);
    o.activityImageLoading->accessibilityIdentifier = "activityImageLoading";
    root.addSubview(o.activityImageLoading);

    o.viewAccessContainer = ui::View::create(root.bounds());
    o.viewAccessContainer->accessibilityIdentifier = "viewAccessContainer";
    o.viewAccessContainer->setBackgroundColor(gfx::Color::white());
    o.viewAccessContainer->setHidden(true);
    root.addSubview(o.viewAccessContainer);
    auto panelLabel = [](const std::string& id, double size, bool bold) {
        auto l = ui::Label::create();
        l->setFont(bold ? gfx::Font::boldSystemFont(size) : gfx::Font::systemFont(size));
        l->setTextColor(gfx::Color::fromBytes(69, 92, 102));
        l->setTextAlignment(ui::TextAlignment::Center);
        l->setNumberOfLines(0);
        l->accessibilityIdentifier = id;
        return l;
    };
    o.lblAllowAccess1 = panelLabel("lblAllowAccess1", 18, true);
    o.lblAllowAccess2 = panelLabel("lblAllowAccess2", 15, false);
    o.lblAllowAccess3 = panelLabel("lblAllowAccess3", 15, false);
    for (auto& l : {o.lblAllowAccess1, o.lblAllowAccess2, o.lblAllowAccess3})
        o.viewAccessContainer->addSubview(l);
    o.btnAllowAccess = button("btnAllowAccess", actions.allowAccess);
    o.btnAllowAccess->setTitle("Allow Access");
    o.btnAllowAccess->setTitleColor(gfx::Color::white());
    o.btnAllowAccess->setBackgroundColor(kPickerPink);
    o.viewAccessContainer->addSubview(o.btnAllowAccess);

    o.viewNoPhotos = ui::View::create(root.bounds());
    o.viewNoPhotos->accessibilityIdentifier = "viewNoPhotos";
    o.viewNoPhotos->setBackgroundColor(gfx::Color::white());
    o.viewNoPhotos->setHidden(true);
    root.addSubview(o.viewNoPhotos);
    o.lblNoPhotos1 = panelLabel("lblNoPhotos1", 18, true);
    o.lblNoPhotos1->setText("No Media in the library.");
    o.lblNoPhotos2 = panelLabel("lblNoPhotos2", 15, false);
    o.lblNoPhotos2->setText("Photos you take or save will show here.");
    o.viewNoPhotos->addSubview(o.lblNoPhotos1);
    o.viewNoPhotos->addSubview(o.lblNoPhotos2);

    // The thumbnail side sets the size of the whole bottom bar: a side of 60 gives a strip of 70
    // and, with a bottom inset of 34, a bar of 70 + 20 + 34 = 124. The strip's container starts at
    // y = 10, which leaves 10 points above it and 10 plus the inset below.
    const double side = SelectedMediaCollectionView::itemSide(
        root.bounds().width(), ui::DeviceProfile::current().idiom == ui::UserInterfaceIdiom::Pad);
    const double stripH = side + 10;
    const double barH = stripH + 20 + safeBottom;
    // Starts with its top edge at the bottom of the screen, so it is out of view until its frame
    // is moved up.
    o.viewBottomBar = ui::VisualEffectView::create(ui::BlurEffectStyle::ExtraLight,
                                                   gfx::Rect(0, screenH, root.bounds().width(), barH));
    o.viewBottomBar->accessibilityIdentifier = "viewBottomBar";
    root.addSubview(o.viewBottomBar);
    o.viewEffectContainer = ui::View::create(gfx::Rect(8, 10, root.bounds().width() - 16, stripH));
    o.viewEffectContainer->accessibilityIdentifier = "viewEffectContainer";
    o.viewBottomBar->addSubview(o.viewEffectContainer);
    // The strip gives up 88 points on the right to the button group, which starts 84 from the edge
    // and is 76 wide: a gap of 4 before it and 8 after it.
    o.selectedMediaCollectionView = SelectedMediaCollectionView::create(
        gfx::Rect(0, 0, o.viewEffectContainer->bounds().width() - 88, stripH));
    o.viewEffectContainer->addSubview(o.selectedMediaCollectionView);
    o.viewbtnImportContainer =
        ui::View::create(gfx::Rect(o.viewEffectContainer->bounds().width() - 84, (stripH - 44) / 2, 76, 44));
    o.viewbtnImportContainer->setAlpha(0);
    o.viewEffectContainer->addSubview(o.viewbtnImportContainer);
    o.addView = ui::View::create(o.viewbtnImportContainer->bounds());
    o.addView->setBackgroundColor(kPickerPink);
    o.viewbtnImportContainer->addSubview(o.addView);
    o.lblAdd = ui::Label::create("ADD");
    o.lblAdd->setFont(gfx::Font::boldSystemFont(14));
    o.lblAdd->setTextColor(gfx::Color::white());
    o.lblAdd->setTextAlignment(ui::TextAlignment::Center);
    o.lblAdd->setFrame(gfx::Rect(0, 4, 76, 20));
    o.addView->addSubview(o.lblAdd);
    o.lblCount = ui::Label::create();
    o.lblCount->setFont(gfx::Font::systemFont(11));
    o.lblCount->setTextColor(gfx::Color::white());
    o.lblCount->setTextAlignment(ui::TextAlignment::Center);
    o.lblCount->setFrame(gfx::Rect(0, 22, 76, 16));
    o.lblCount->accessibilityIdentifier = "lblCount";
    o.addView->addSubview(o.lblCount);
    o.btnDone = button("btnDonePressed", actions.done);
    o.btnDone->setFrame(o.viewbtnImportContainer->bounds());
    // `button` has already bound `actions.done` to touch-up-inside, so a completed tap runs both
    // `done` and `doneTouchUp`. A release outside or a cancelled touch runs `doneTouchUp` alone,
    // so a touch-down is not left without its matching up call.
    o.btnDone->addTarget([down = actions.doneTouchDown](ui::Control&) { down(); }, ui::ControlEventTouchDown);
    o.btnDone->addTarget([up = actions.doneTouchUp](ui::Control&) { up(); },
                         ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside |
                             ui::ControlEventTouchCancel);
    o.viewbtnImportContainer->addSubview(o.btnDone);

    // Parked directly above the top edge, at y = -108 with a height of 108, and hidden as well;
    // bringing it into view takes both a new frame and unhiding.
    o.viewPhotoLimitationWarning =
        ui::View::create(gfx::Rect(0, -kPickerBannerHeight, root.bounds().width(), kPickerBannerHeight));
    o.viewPhotoLimitationWarning->accessibilityIdentifier = "viewPhotoLimitationWarning";
    o.viewPhotoLimitationWarning->setHidden(true);
    root.addSubview(o.viewPhotoLimitationWarning);
    o.lblLimitationWarning = ui::Label::create();
    o.lblLimitationWarning->setFont(gfx::Font::boldSystemFont(15));
    o.lblLimitationWarning->setTextColor(gfx::Color::white());
    o.lblLimitationWarning->setTextAlignment(ui::TextAlignment::Center);
    o.lblLimitationWarning->accessibilityIdentifier = "lblLimitationWarning";
    o.lblLimitationWarning->setFrame(gfx::Rect(16, kPickerBannerHeight - 44, root.bounds().width() - 32, 36));
    o.viewPhotoLimitationWarning->addSubview(o.lblLimitationWarning);
}

void MediaPickerScene::style(MediaPickerOutlets& o, ui::View& root, double topBarHeight,
                             const std::shared_ptr<MediaList>& selectedMedia) {
    if (topBarHeight != 0) {
        gfx::Rect f = o.effectView->frame();
        f.size.height = topBarHeight;
        o.effectView->setFrame(f);
        // The empty-library panel begins 40 points above the bar's lower edge, overlapping it, and
        // runs to the bottom of `root`: a bar of 100 and a height of 800 give y = 60 and a height
        // of 740.
        const double y = topBarHeight - 40;
        o.viewNoPhotos->setFrame(gfx::Rect(0, y, root.bounds().width(), root.bounds().height() - y));
    }
    o.addView->setCornerRadius(3);
    o.addView->setClipsToBounds(true);
    o.selectedMediaCollectionView->setSelectedMedia(selectedMedia);
    o.viewEffectContainer->setCornerRadius(20);
    // The shadow is drawn outside the bounds, so clipping has to stay off here. `addView` and
    // `btnAllowAccess` have no shadow and can clip to their rounded corners.
    o.viewEffectContainer->setClipsToBounds(false);
    o.viewEffectContainer->setBackgroundColor(gfx::Color::white());
    o.viewEffectContainer->shadow.color = gfx::Color::black();
    o.viewEffectContainer->shadow.offset = {0, 0};
    o.viewEffectContainer->shadow.opacity = 0.1;
    o.viewEffectContainer->shadow.radius = 5;
    o.btnAllowAccess->setCornerRadius(8);
    o.btnAllowAccess->setClipsToBounds(true);
}

void MediaPickerScene::finishLoading(MediaPickerOutlets& o, std::int64_t pickerType) {
    // The swap exchanges whatever frames the buttons have now, so a second call in replace mode
    // would put them back until the next `layout`. The foreground image is cleared so that only
    // the tick, set as the background, shows.
    if (pickerType == 2) {
        const gfx::Rect c = o.btnCancel->frame();
        o.btnCancel->setFrame(o.btnCamera->frame());
        o.btnCamera->setFrame(c);
        o.btnCancel->setImage(nullptr);
        o.btnCancel->setBackgroundImage(ImageBundleInfo::vrn_imageWithName("IMP_tick"));
    }
    PickerViewCategory::vrn_setGradientColor(*o.viewPhotoLimitationWarning,
                                             PickerColorCategory::colorWithHexaValue("EC008C", 1),
                                             PickerColorCategory::colorWithHexaValue("FC6767", 1), false);
    // Applies to every picker type. The hidden button still gets a frame in `layout`, because
    // replace mode hands that frame to the cancel button.
    o.btnCamera->setHidden(true);
}

void MediaPickerScene::layout(MediaPickerOutlets& o, const ui::View& root, std::int64_t pickerType) {
    const gfx::Rect b = root.bounds();
    const double topH = (o.effectView ? o.effectView->frame().height() : 0);
    const double safeTop = ui::DeviceProfile::current().safeAreaInsets.top;
    // The title row sits directly above the slide bar but no higher than the safe area. A bar of
    // 135 puts it at 135 - 44 - 44 = 47; a bar of 100 would give 12, which an inset of 47 raises
    // to 47.
    const double titleY = std::max(safeTop, topH - kPickerSlideBarHeight - kPickerTitleRow);
    o.lblTitle->setFrame(gfx::Rect(90, titleY, b.width() - 180, kPickerTitleRow));
    o.btnCancel->setFrame(gfx::Rect(8, titleY, 44, kPickerTitleRow));
    o.btnCamera->setFrame(gfx::Rect(b.width() - 52, titleY, 44, kPickerTitleRow));
    o.btnSelectAll->setFrame(gfx::Rect(b.width() - 96, titleY, 88, kPickerTitleRow));
    // Both frames were just reset to their normal sides, so the swap is applied afresh in each
    // pass and repeated layouts give the same result. At a width of 390, cancel ends up at x = 338
    // and camera at x = 8.
    if (pickerType == 2) {
        const gfx::Rect c = o.btnCancel->frame();
        o.btnCancel->setFrame(o.btnCamera->frame());
        o.btnCamera->setFrame(c);
    }
    o.slideBarView->setFrame(gfx::Rect(0, topH - kPickerSlideBarHeight, b.width(), kPickerSlideBarHeight));
    const double ah = o.activityImageLoading->frame().height();
    // Centres the spinner in the area below the top bar; its own height cancels out. A screen 800
    // high with a bar of 100 gives 350 + 100 = 450.
    o.activityImageLoading->setCenter({b.width() / 2, (b.height() - topH) / 2 + topH - ah / 2 + ah / 2});
    o.viewAccessContainer->setFrame(gfx::Rect(0, topH, b.width(), b.height() - topH));
    // Reads the bounds that result from the frame set just above, so the order matters. For a
    // panel 700 high the centre is 350, the labels start at 260, 294 and 316, and the button at
    // 360.
    const double cy = o.viewAccessContainer->bounds().height() / 2;
    o.lblAllowAccess1->setFrame(gfx::Rect(20, cy - 90, b.width() - 40, 26));
    o.lblAllowAccess2->setFrame(gfx::Rect(20, cy - 56, b.width() - 40, 22));
    o.lblAllowAccess3->setFrame(gfx::Rect(20, cy - 34, b.width() - 40, 22));
    o.btnAllowAccess->setFrame(gfx::Rect(b.width() / 2 - 80, cy + 10, 160, 44));
    // This panel's frame is not set here; the labels are centred in whatever height `build` or
    // `style` left it.
    const double ny = o.viewNoPhotos->bounds().height() / 2;
    o.lblNoPhotos1->setFrame(gfx::Rect(20, ny - 30, b.width() - 40, 26));
    o.lblNoPhotos2->setFrame(gfx::Rect(20, ny, b.width() - 40, 22));
}

// Later checks overwrite earlier ones, so the picker type outranks the media type: `type` 1 with
// `pickerType` 2 ends as "Replace Photo". If no check matches, the scene's own title comes back
// unchanged.
std::string MediaPickerScene::titleFor(std::int64_t type, std::int64_t pickerType, const std::string& scene) {
    std::string title = scene;
    if (type == 2) title = "Select Video";
    if (type == 1) title = "Select Photo";
    if (pickerType == 1) title = "Select Photos";
    if (pickerType == 2) title = "Replace Photo";
    return title;
}

// Any count other than 0 and 1 takes the plural branch, and the plural is a bare "s", so the
// suffix has to be a word that forms its plural that way. `snprintf` limits the text to 127
// characters plus the terminator, so an overlong suffix is cut short.
std::string MediaPickerScene::getFormattedText(std::int64_t count, const std::string& suffix) {
    char buf[128];
    if (count == 0)
        std::snprintf(buf, sizeof buf, "No %ss", suffix.c_str());
    else if (count == 1)
        std::snprintf(buf, sizeof buf, "%ld %s", static_cast<long>(count), suffix.c_str());
    else
        std::snprintf(buf, sizeof buf, "%ld %ss", static_cast<long>(count), suffix.c_str());
    return buf;
}

} // namespace mediapicker
