/*
 * Shows one project zoomed up from its thumbnail over a blurred background, with a panel to edit,
 * delete, save or share it. buildLayout makes the views and wires the buttons, viewDidLoad adds
 * the closing gestures, and presentSelectedProject animates both the way in and the way out.
 * Opening measures the title bar and the panel, so adjustViews has to run before it for a notch to
 * count. The delegate is told of a close or a delete once the shrinking animation is over.
 * m_closing and m_editPressed keep repeated touches from starting an action twice.
 */
#include "projects/SelectedProjectViewController.h"

#include "engagement/AnalyticsEvent.h"
#include "engagement/EventTracker.h"
#include "projects/ProjectCollectionView.h"
#include "projects/ProjectManager.h"
#include "routing/AppStoryboard.h"
#include "routing/DeviceDetector.h"
#include "routing/RoutingKeys.h"
#include "ui/ImageEffects.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/GeometryStrings.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AnimationOptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

namespace tintora {

using namespace platform::ui;
namespace foundation = platform::foundation;
namespace log = platform::foundation::log;
using platform::graphics::BezierPath;
using platform::graphics::DrawingContext;
using platform::graphics::Font;
using platform::graphics::FontWeight;
using platform::graphics::GeometryStrings;

namespace {

// The project area spans the screen but lets touches through to the blurred background
// wherever none of its own subviews is hit.
class PassThroughView : public View {
public:
    using View::View;
    ViewPtr hitTest(Point p, const Event* event) override {
        auto hit = View::hitTest(p, event);
        // The base test answers this view itself when no subview takes the point. Turning that
        // into nullptr sends the search on to the view behind, where the blur's tap recognizer
        // waits.
        return hit.get() == this ? nullptr : hit;
    }
};

const Color kPanelColor = Color(0.13, 0.13, 0.14, 1);
const Color kTextColor = Color::white();
constexpr double kIconSide = 40;

} // namespace

// An image from the bundle wins; without one a simple drawing is made in a 28 by 28 square. The
// result can be null when no drawing context is available.
ImagePtr SelectedProjectViewController::iconNamed(const std::string& name) {
    if (auto image = ImageEffects::vrn_imageWithName(name, foundation::Bundle::main())) return image;
    const double s = 28;
    auto ctx = DrawingContext::createImageContext(Size{s, s}, false, 2.0);
    if (!ctx) return nullptr;
    ctx->setStrokeColor(Color::white());
    ctx->setFillColor(Color::white());
    ctx->setLineWidth(2.5);
    BezierPath p;
    if (name == "sp_share_save_done") {
        ctx->setStrokeColor(Color(0.3, 0.85, 0.4, 1));
        p.moveTo({6, 15});
        p.lineTo({12, 21});
        p.lineTo({22, 8});
        ctx->strokePath(p);
    } else if (name == "sp_share_save_failed") {
        ctx->setStrokeColor(Color(0.95, 0.3, 0.3, 1));
        p.moveTo({7, 7});
        p.lineTo({21, 21});
        // A second moveTo starts a new stroke in the same path, so the two arms of the cross are
        // not joined by a line.
        p.moveTo({21, 7});
        p.lineTo({7, 21});
        ctx->strokePath(p);
    } else if (name == "sp_save") {
        p.moveTo({14, 4});
        p.lineTo({14, 18});
        p.moveTo({8, 12});
        p.lineTo({14, 18});
        p.lineTo({20, 12});
        p.moveTo({5, 22});
        p.lineTo({23, 22});
        ctx->strokePath(p);
    } else if (name == "sp_edit") {
        p.moveTo({6, 22});
        p.lineTo({20, 8});
        p.moveTo({17, 5});
        p.lineTo({23, 11});
        ctx->strokePath(p);
    } else if (name == "sp_delete") {
        ctx->strokeRect(Rect(8, 9, 12, 14));
        p.moveTo({5, 7});
        p.lineTo({23, 7});
        ctx->strokePath(p);
    } else if (name == "sp_down") {
        p.moveTo({7, 11});
        p.lineTo({14, 18});
        p.lineTo({21, 11});
        ctx->strokePath(p);
    } else if (name == "sp_instagram") {
        ctx->strokePath(BezierPath::roundedRect(Rect(5, 5, 18, 18), 5));
        ctx->strokeEllipse(Rect(10, 10, 8, 8));
    } else if (name == "sp_share") {
        ctx->strokeRect(Rect(7, 11, 14, 12));
        p.moveTo({14, 3});
        p.lineTo({14, 16});
        p.moveTo({10, 7});
        p.lineTo({14, 3});
        p.lineTo({18, 7});
        ctx->strokePath(p);
    } else {
        // A name without a drawing of its own, such as "sp_twitter", gets a filled dot 14 wide,
        // centred in the square (7 + 14 + 7 = 28).
        ctx->fillEllipse(Rect(7, 7, 14, 14));
    }
    return ctx->makeImage();
}

namespace {

std::shared_ptr<Label> makeLabel(const std::string& identifier, const std::string& text, const Rect& frame) {
    auto label = Label::create(text, frame);
    label->accessibilityIdentifier = identifier;
    label->setTextColor(kTextColor);
    return label;
}

std::shared_ptr<Button> makeDetailButton(const std::string& identifier, const std::string& iconName,
                                         const Rect& frame) {
    auto button = Button::create(ButtonType::Custom, frame);
    button->accessibilityIdentifier = identifier;
    if (!iconName.empty()) button->setImage(SelectedProjectViewController::iconNamed(iconName));
    return button;
}

} // namespace

// The dictionary is taken by value, so the caller's own stays unchanged. Without a type the key is
// left out rather than sent empty.
foundation::Dictionary SelectedProjectViewController::withType(foundation::Dictionary attributes,
                                                               const std::optional<std::string>& type) {
    if (type) attributes[RoutingKey::kType] = *type;
    return attributes;
}

std::optional<std::string> SelectedProjectViewController::shownProjectType() const {
    // Looked up by index at each call, so the answer follows whatever project holds that index
    // now. Read it before anything that removes or reorders projects.
    return ProjectManager::projectTypeByValue(ProjectManager::shared().projectAtIndex(intSelectedProject));
}

SelectedProjectViewController::SelectedProjectViewController(std::string nibName)
    : m_nibName(std::move(nibName)) {}

// Gives back the touch blocks one by one; the loop relies on unblockTouches lowering
// m_touchBlocks.
SelectedProjectViewController::~SelectedProjectViewController() {
    // A screen that goes away in the middle of a save or a close must not leave the app
    // deaf to touches.
    while (m_touchBlocks > 0)
        unblockTouches();
    log::info("Dealloc: SelectedProjectViewController");
}

std::shared_ptr<SelectedProjectViewController>
SelectedProjectViewController::create(const std::string& nibName) {
    // The object must be owned by a shared_ptr before its view is built, because buildLayout and
    // viewDidLoad call shared_from_this. That is also why didCreate is called here and not from
    // the constructor.
    auto vc = std::make_shared<SelectedProjectViewController>(nibName);
    vc->didCreate();
    return vc;
}

std::string SelectedProjectViewController::nibNameForCurrentDevice() {
    // The nib name picks the layout in buildLayout, while isPad() picks the image's size and
    // place. A screen made with the name for the other device would mix the two.
    return DeviceDetector::isIPad() ? kNibNamePad : kNibName;
}

bool SelectedProjectViewController::isPad() const {
    return DeviceDetector::isIPad();
}

// ---------------------------------------------------------------- layout

void SelectedProjectViewController::loadView() {
    auto root = View::create(Rect(Point{0, 0}, screenSize()));
    // Clear, so that the screen underneath shows through until the blur fades in.
    root->setBackgroundColor(Color::clear());
    setView(root);
    buildLayout(*root);
}

void SelectedProjectViewController::buildLayout(View& root) {
    // The numbers below are worked for a phone 375 wide and 667 high and a pad 768 wide and 1024
    // high.
    const bool pad = m_nibName == kNibNamePad;
    const double W = root.bounds().width();
    const double H = root.bounds().height();
    constexpr unsigned kFill = FlexibleWidth | FlexibleHeight;

    // Added first, so it lies behind everything else; the project area comes on top of it and
    // passes unclaimed touches down.
    viewBlurBackground = VisualEffectView::create(BlurEffectStyle::Dark, root.bounds());
    viewBlurBackground->accessibilityIdentifier = "viewBlurBackground";
    viewBlurBackground->autoresizingMask = kFill;
    viewBlurBackground->setAlpha(0); // faded in by the opening
    root.addSubview(viewBlurBackground);

    viewSelProjContainer = make<PassThroughView>(root.bounds());
    viewSelProjContainer->accessibilityIdentifier = "viewSelProjContainer";
    viewSelProjContainer->autoresizingMask = kFill;
    viewSelProjContainer->setHidden(true);
    root.addSubview(viewSelProjContainer);

    // The title bar: the close button on the left, the subtitle centred.
    viewTitleForTypeImage = View::create(Rect(0, 0, W, 44));
    viewTitleForTypeImage->accessibilityIdentifier = "viewTitleForTypeImage";
    viewTitleForTypeImage->autoresizingMask = FlexibleWidth;
    viewSelProjContainer->addSubview(viewTitleForTypeImage);
    // Leaving 60 free on both sides keeps the title centred and clear of the close button, which
    // ends at 8 + 44 = 52.
    lblSubTitle = makeLabel("lblSubTitle", kTitleText, Rect(60, 0, W - 120, 44));
    lblSubTitle->autoresizingMask = FlexibleWidth | FlexibleTopMargin;
    lblSubTitle->setTextAlignment(TextAlignment::Center);
    // The note on a project without a readable picture is longer than the title: it
    // shrinks to the bar's width rather than being cut off.
    lblSubTitle->adjustsFontSizeToFitWidth = true;
    lblSubTitle->minimumScaleFactor = 0.5;
    viewTitleForTypeImage->addSubview(lblSubTitle);
    btnDown = makeDetailButton("btnDown", "sp_down", Rect(8, 0, 44, 44));
    btnDown->autoresizingMask = FlexibleTopMargin;
    viewTitleForTypeImage->addSubview(btnDown);

    // The zooming image.
    const double side = pad ? W - 80 : W - 32;
    // The phone gives a side of 343 with the left edge at 16, the pad 688 and 40. The opening
    // replaces this frame with the thumbnail's.
    viewImageContainer = View::create(Rect((W - side) / 2, 60, side, side));
    viewImageContainer->accessibilityIdentifier = "viewImageContainer";
    viewImageContainer->setClipsToBounds(true);
    viewImageContainer->setHidden(true);
    viewSelProjContainer->addSubview(viewImageContainer);
    imgViewSelectedProj = ImageView::create();
    imgViewSelectedProj->accessibilityIdentifier = "imgViewSelectedProj";
    // Fill crops what does not fit, so the picture covers its frame with no bars while the frame
    // changes shape during the zoom.
    imgViewSelectedProj->contentMode = ContentMode::ScaleAspectFill;
    imgViewSelectedProj->setClipsToBounds(true);
    imgViewSelectedProj->setFrame(viewImageContainer->bounds());
    viewImageContainer->addSubview(imgViewSelectedProj);

    // The action panel: Edit and Delete, the save row, the share row.
    const double panelW = pad ? 520 : W - 32;
    // The rows add up to this height: 12 + 56 + 8 + 48 + 8 + 52 + 12 = 196. Changing a row's
    // height or place means changing it too.
    const double panelH = 196;
    const double panelX = (W - panelW) / 2;
    // On the phone the gap below equals the gap at the sides: x is 16 and y is 667 - 196 - 16 =
    // 455. The pad uses a fixed gap of 20, which puts y at 808.
    viewSelProjActionContainer = View::create(Rect(panelX, H - panelH - (pad ? 20 : panelX), panelW, panelH));
    viewSelProjActionContainer->accessibilityIdentifier = "viewSelProjActionContainer";
    viewSelProjActionContainer->setBackgroundColor(kPanelColor);
    // The pad's panel keeps its width of 520 and stays centred when the screen's width changes;
    // the phone's stretches with it. Both keep their distance from the bottom.
    viewSelProjActionContainer->autoresizingMask =
        FlexibleTopMargin | (pad ? (FlexibleLeftMargin | FlexibleRightMargin) : FlexibleWidth);
    viewSelProjContainer->addSubview(viewSelProjActionContainer);

    const double inner = panelW - 24;
    // On the phone inner is 319 and half is 153.5. Edit spans 12 to 165.5 and Delete 177.5 to 331,
    // leaving 12 between them and 12 at the right edge.
    const double half = (inner - 12) / 2;
    auto addRowContainer = [&](const std::string& id, const Rect& frame) {
        auto v = View::create(frame);
        v->accessibilityIdentifier = id;
        v->setBackgroundColor(Color(1, 1, 1, 0.06));
        v->setCornerRadius(8);
        viewSelProjActionContainer->addSubview(v);
        return v;
    };
    viewEditContainer = addRowContainer("viewEditContainer", Rect(12, 12, half, 56));
    viewDeleteContainer = addRowContainer("viewDeleteContainer", Rect(24 + half, 12, half, 56));
    viewSaveContainer = addRowContainer("viewSaveContainer", Rect(12, 76, inner, 48));
    viewShareContainer = addRowContainer("viewShareContainer", Rect(12, 132, inner, 52));

    auto fillButton = [&](const std::string& id, const std::string& icon, const ViewPtr& container) {
        // The button takes the container's whole bounds, so the row as a whole is the touch target
        // and not just its icon.
        auto b = makeDetailButton(id, icon, container->bounds());
        b->contentHorizontalAlignment = ContentHorizontalAlignment::Left;
        b->setContentEdgeInsets(EdgeInsets{0, 12, 0, 0});
        container->addSubview(b);
        return b;
    };
    btnSPEdit = fillButton("btnSPEdit", "sp_edit", viewEditContainer);
    lblSPEdit = makeLabel("lblSPEdit", "Edit", Rect(56, 0, half - 60, 56));
    viewEditContainer->addSubview(lblSPEdit);
    btnSPDelete = fillButton("btnSPDelete", "sp_delete", viewDeleteContainer);
    lblSPDelete = makeLabel("lblSPDelete", "Delete", Rect(56, 0, half - 60, 56));
    viewDeleteContainer->addSubview(lblSPDelete);

    // No image on the button itself: the result image and the progress indicator are separate
    // views in the same place, so one can be swapped for the other during a save.
    btnSPSave = makeDetailButton("btnSPSave", "", viewSaveContainer->bounds());
    viewSaveContainer->addSubview(btnSPSave);
    imgSaveSuccess = ImageView::create(iconNamed(kImageIdle));
    imgSaveSuccess->accessibilityIdentifier = "imgSaveSuccess";
    imgSaveSuccess->setFrame(Rect(14, 8, 28, 28));
    viewSaveContainer->addSubview(imgSaveSuccess);
    lblSaveStatus = makeLabel("lblSaveStatus", kStatusIdle, Rect(56, 0, inner - 68, 48));
    viewSaveContainer->addSubview(lblSaveStatus);
    saveProgressActivity = ActivityIndicatorView::create(ActivityIndicatorStyle::White);
    saveProgressActivity->accessibilityIdentifier = "saveProgressActivity";
    saveProgressActivity->setFrame(Rect(14, 8, 28, 28));
    viewSaveContainer->addSubview(saveProgressActivity);

    lblSPShare = makeLabel("lblSPShare", "Share", Rect(14, 0, 100, 52));
    viewShareContainer->addSubview(lblSPShare);
    // Three icons, two gaps of 12 and a margin of 8 are counted back from the right edge. On the
    // phone shareX is 319 - 120 - 24 - 8 = 167, so the icons start at 167, 219 and 271.
    const double shareX = inner - 3 * kIconSide - 2 * 12 - 8;
    btnInstagram = makeDetailButton("btnInstagram", "sp_instagram", Rect(shareX, 6, kIconSide, kIconSide));
    btnFb = makeDetailButton("btnFb", "sp_share", Rect(shareX + kIconSide + 12, 6, kIconSide, kIconSide));
    btnTwitter = makeDetailButton("btnTwitter", "sp_twitter",
                                  Rect(shareX + 2 * (kIconSide + 12), 6, kIconSide, kIconSide));
    for (const auto& b : {btnInstagram, btnFb, btnTwitter})
        viewShareContainer->addSubview(b);

    // Actions, held weakly: the buttons live in this screen's view.
    std::weak_ptr<SelectedProjectViewController> weakSelf =
        std::static_pointer_cast<SelectedProjectViewController>(shared_from_this());
    auto wire = [weakSelf](const std::shared_ptr<Button>& b, unsigned events,
                           void (SelectedProjectViewController::*action)(Button*)) {
        b->addTarget(
            [weakSelf, action](Control& sender) {
                // The cast holds because wire accepts nothing but buttons. Once the screen is gone
                // the lock fails and the touch does nothing.
                if (auto self = weakSelf.lock()) ((*self).*action)(static_cast<Button*>(&sender));
            },
            events);
    };
    // Touch down dims the row, so both ways of lifting the finger are wired as well: inside runs
    // the action and restores the row, outside just restores it.
    for (const auto& b : {btnSPEdit, btnSPDelete, btnSPSave}) {
        wire(b, ControlEventTouchUpInside, &SelectedProjectViewController::btnSPActionPressed);
        wire(b, ControlEventTouchDown, &SelectedProjectViewController::btnTouchDown);
        wire(b, ControlEventTouchUpOutside, &SelectedProjectViewController::btnTouchUpOutSide);
    }
    for (const auto& b : {btnInstagram, btnFb, btnTwitter})
        wire(b, ControlEventTouchUpInside, &SelectedProjectViewController::btnSharePressed);
    wire(btnDown, ControlEventTouchUpInside, &SelectedProjectViewController::btnCloseSelProjPressed);
}

// Showing these two does not reveal them yet: their parent, the project area, stays hidden until
// the opening.
void SelectedProjectViewController::viewDidLoad() {
    viewTitleForTypeImage->setHidden(false);
    viewImageContainer->setHidden(false);
    std::weak_ptr<SelectedProjectViewController> weakSelf =
        std::static_pointer_cast<SelectedProjectViewController>(shared_from_this());
    auto tap = TapGestureRecognizer::create([weakSelf](TapGestureRecognizer&) {
        if (auto self = weakSelf.lock()) self->tapToCloseSelProjPressed();
    });
    // Sits on the blur and not on the root view, so a tap on the picture or the panel does not
    // close the screen. The swipe below is on the root and works over all of it.
    viewBlurBackground->addGestureRecognizer(tap);
    auto swipe = SwipeGestureRecognizer::create([weakSelf](SwipeGestureRecognizer&) {
        if (auto self = weakSelf.lock()) self->swipedDown();
    });
    swipe->direction = SwipeDirectionDown;
    view()->addGestureRecognizer(swipe);
}

void SelectedProjectViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The image may still be null here; the opening puts the placeholder in its place.
    imgViewSelectedProj->setImage(imgTransition);
}

// All of this is worked out from the present bounds, the panel's mask path included, so it has to
// run again after the panel or the screen changes size.
void SelectedProjectViewController::adjustViews() {
    auto root = view();
    // 1. The action panel, rounded at all four corners.
    viewSelProjActionContainer->maskPath =
        BezierPath::roundedRect(viewSelProjActionContainer->bounds(), AllCorners, Size{10, 10});
    // 2. A square image container; the image view fills it.
    Rect container = viewImageContainer->frame();
    // Height follows width, and the image view is sized afterwards from the container's new
    // bounds.
    container.size.height = container.size.width;
    viewImageContainer->setFrame(container);
    imgViewSelectedProj->setFrame(viewImageContainer->bounds());
    // 3. Fonts.
    lblSubTitle->setFont(Font::systemFont(18, FontWeight::Bold));
    for (const auto& label : {lblSPEdit, lblSPDelete, lblSPShare, lblSaveStatus})
        label->setFont(Font::systemFont(16, FontWeight::Medium));
    // 4. The result image on the status text's middle, the indicator on the result image.
    imgSaveSuccess->setCenter(Point{imgSaveSuccess->center().x, lblSaveStatus->center().y});
    // Has to follow the line above, which moves the image. The label's middle is at 48 / 2 = 24
    // and the image's was at 8 + 14 = 22, so both end up at 24.
    saveProgressActivity->setCenter(imgSaveSuccess->center());
    // 5. The title bar, taller under a notch.
    viewTitleForTypeImage->setFrame(Rect(0, 0, root->frame().width(), DeviceDetector::hasNotch() ? 88 : 44));
    // Title and button keep to the lowest 44 of the bar: with a height of 88 they start at 44,
    // without a notch at 0.
    lblSubTitle->setFrame(Rect(60, viewTitleForTypeImage->bounds().height() - 44,
                               viewTitleForTypeImage->bounds().width() - 120, 44));
    btnDown->setFrame(Rect(8, viewTitleForTypeImage->bounds().height() - 44, 44, 44));
    log::info("FRAME " + GeometryStrings::fromRect(viewTitleForTypeImage->frame()));
}

// Scales the picture so that its longer side equals the available width, keeping its proportions;
// smaller pictures are enlarged. With 343 available, 3000 by 4000 becomes 257.25 by 343, and 4000
// by 3000 becomes 343 by 257.25.
Size SelectedProjectViewController::getSizeForSelectedImg(Size imageSize) {
    const double iw = imageSize.width;
    const double ih = imageSize.height;
    // An empty size is handed back as it is, since the ratios below would divide by zero.
    if (iw == 0 || ih == 0) return imageSize;
    auto root = view();
    // The phone takes its margins from the panel's x, so picture and panel line up at the sides:
    // 375 - 2 * 16 = 343.
    const double available = isPad() ? root->frame().width() - 80
                                     : root->frame().width() - 2 * viewSelProjActionContainer->frame().x();
    log::info("FRAME " + GeometryStrings::fromRect(root->frame()) + " " +
              GeometryStrings::fromRect(viewSelProjContainer->frame()) + " => " +
              log::format("%f", available));
    if (ih > iw) return Size{iw / ih * available, available};
    return Size{available, ih / iw * available};
}

// ---------------------------------------------------------------- opening and closing

void SelectedProjectViewController::resetSaveArea() {
    // Clears whatever an earlier save left in the row, and takes touches again in case they were
    // turned off.
    saveProgressActivity->stopAnimating();
    lblSaveStatus->setText(kStatusIdle);
    imgSaveSuccess->setImage(iconNamed(kImageIdle));
    imgSaveSuccess->setHidden(false);
    viewSaveContainer->userInteractionEnabled = true;
}

// Runs the opening or the closing. The completion follows the main animation; on closing it is
// called while the final fade may still be running, so the view can still be on screen at that
// point.
void SelectedProjectViewController::presentSelectedProject(bool open, std::function<void()> completion) {
    auto root = view();
    View* panelSuper = viewSelProjActionContainer->superview();
    // The panel's y is measured in its superview, so the superview's height is the one that
    // counts; the root's stands in if there is none.
    const double superH = panelSuper ? panelSuper->bounds().height() : root->bounds().height();
    const double viewW = root->frame().width();
    const double viewH = root->frame().height();

    if (open) {
        // State from an earlier showing is cleared first: the guards are lifted, the shareable
        // image is dropped and the save row goes back to idle.
        m_closing = false;
        m_editPressed = false;
        strEventPlacement = kPlacementTopBar;
        m_shareableImage = nullptr;
        resetSaveArea();
        lblSubTitle->setAlpha(1);

        viewBlurBackground->contentView()->setAlpha(0);
        viewSelProjContainer->setHidden(false);
        Rect panel = viewSelProjActionContainer->frame();
        const double panelH = panel.height();
        const double panelX = panel.x();
        // The panel starts with its top at the bottom edge, just out of sight, and slides up from
        // there.
        panel.origin.y = superH;
        viewSelProjActionContainer->setFrame(panel);

        // This is the panel's resting y. On the phone it is 667 - 196 - 16 = 455; with a notch and
        // a height of 812 it is 812 - 196 - 34 = 582.
        double v = DeviceDetector::hasNotch() ? superH - panelH - 34 : superH - panelH - panelX;
        const double t = viewTitleForTypeImage->frame().height();
        // The middle of the space between title bar and panel: with t = 44 and v = 455 the
        // centre's y is 44 + 411 / 2 = 249.5.
        m_ptOriginalCenter = Point{viewW / 2, t + (v - t) / 2};

        viewTitleForTypeImage->setHidden(false);
        // A project with no picture to show gets the gallery's placeholder and a note,
        // never an empty frame.
        if (!imgTransition) imgTransition = ProjectCollectionView::placeholderImage();
        lblSubTitle->setText(m_previewMissing ? kPreviewMissingNote : kTitleText);
        imgViewSelectedProj->setImage(imgTransition);
        // If even the placeholder is null, an empty size goes in and comes back, and the picture
        // opens to nothing.
        const Size size = getSizeForSelectedImg(imgTransition ? imgTransition->size() : Size{});
        const double w = size.width;
        const double h = size.height;

        // Frame and corner radius start as the thumbnail's, so the zoom seems to grow out of it.
        viewImageContainer->setFrame(rectFrom);
        viewImageContainer->setClipsToBounds(true);
        viewImageContainer->setCornerRadius(flCornerRadius);
        // The image view lives in the container's coordinates, hence the origin at 0, 0 and not at
        // the thumbnail's place.
        imgViewSelectedProj->setFrame(Rect(0, 0, rectFrom.width(), rectFrom.height()));
        frameImageViewSelectedProj = Rect(0, 0, w, h);

        // A square picture of 343 on the phone lands at x = 187.5 - 171.5 = 16 and y = 249.5 -
        // 171.5 = 78.
        double x = m_ptOriginalCenter.x - w / 2;
        double y = m_ptOriginalCenter.y - h / 2;
        if (isPad()) {
            // The pad's own resting y replaces v, which the animation below also uses, and y is
            // worked out anew from it. With v = 808, h = 688 and t = 44, y is 82, which leaves 38
            // above the picture and 38 below.
            v = viewH - panelH - 20;
            y = (v - h + t) / 2;
        }
        viewImageContainer->setAlpha(1);
        viewImageContainer->setHidden(false);

        const Rect target(x, y, w, h);
        const Rect imageFrame = frameImageViewSelectedProj;
        // A strong reference on purpose, unlike in the buttons' handlers: the screen must outlive
        // its own animation. It is let go with the animation's blocks.
        auto self = std::static_pointer_cast<SelectedProjectViewController>(shared_from_this());
        View::animateWithDuration(
            kOpenDuration, 0, 1.0, 0, AnimationOptionCurveEaseOut,
            [self, target, imageFrame, v] {
                self->viewBlurBackground->setAlpha(1);
                self->viewImageContainer->setCornerRadius(0);
                self->viewImageContainer->setFrame(target);
                self->imgViewSelectedProj->setFrame(imageFrame);
                Rect p = self->viewSelProjActionContainer->frame();
                p.origin.y = v;
                self->viewSelProjActionContainer->setFrame(p);
            },
            [completion](bool) {
                if (completion) completion();
            });
        return;
    }

    // Set before the animation starts, so further taps and button presses are turned away while it
    // runs. It stays set until the next opening.
    m_closing = true;
    m_editPressed = false;
    lblSubTitle->setAlpha(0);
    Rect back = rectFrom;
    // The thumbnail may have moved since the opening, so the delegate is asked for its present
    // rect; without a delegate the picture returns to where it came from.
    if (auto delegate = spDelegate.lock()) back = delegate->getTransitioningImageRect();

    auto self = std::static_pointer_cast<SelectedProjectViewController>(shared_from_this());
    const double radius = flCornerRadius;
    View::animateWithDuration(
        kCloseDuration,
        [self, back, radius, superH] {
            self->viewBlurBackground->setAlpha(0);
            self->viewImageContainer->setFrame(back);
            self->viewImageContainer->setCornerRadius(radius);
            // The image shrinks with its container, as the thumbnail shows it.
            self->imgViewSelectedProj->setFrame(Rect(0, 0, back.width(), back.height()));
            Rect p = self->viewSelProjActionContainer->frame();
            p.origin.y = superH;
            self->viewSelProjActionContainer->setFrame(p);
        },
        [self, completion](bool) {
            // Touches are blocked for the fade and released in its completion. The two calls must
            // stay paired, or the count would not return to where it was.
            self->blockTouches();
            View::animateWithDuration(
                kCloseFadeDuration, [self] { self->viewImageContainer->setAlpha(0); },
                [self](bool) {
                    self->unblockTouches();
                    self->viewImageContainer->setHidden(true);
                    self->viewSelProjContainer->setHidden(true);
                    // viewIfLoaded avoids building a view just to remove it. The view leaves the
                    // hierarchy before the controller leaves its parent, and self keeps the
                    // controller alive through both steps.
                    if (auto v = self->viewIfLoaded()) v->removeFromSuperview();
                    self->removeFromParentViewController();
                });
            if (completion) completion();
        });
}

// Closes from a tap on the background. Unlike closeByUser it tags no event and releases no project
// memory.
void SelectedProjectViewController::tapToCloseSelProjPressed() {
    if (m_closing) return;
    std::weak_ptr<SelectedProjectVCProtocol> delegate = spDelegate;
    presentSelectedProject(false, [delegate] {
        if (auto d = delegate.lock()) d->actionAfterFinishTransition();
    });
}

// The sender is not used, which lets swipedDown call this with nullptr and share the guard.
void SelectedProjectViewController::btnCloseSelProjPressed(Button*) {
    if (m_closing) return;
    closeByUser(true);
}

void SelectedProjectViewController::closeByUser(bool reloadProjects) {
    if (strPlace && *strPlace == kPlaceShare) {
        // Tagged before the close begins, and just for a screen whose place is the share one. The
        // project's type is read here, while the index still points at the project shown.
        EventTracker::tagEvent(
            AnalyticsEvent::kBackToHome,
            withType({{EventAttributeKey::kPlace, std::string(kPlaceShare)}}, shownProjectType()));
    }
    std::weak_ptr<SelectedProjectVCProtocol> delegate = spDelegate;
    // Captures the delegate weakly and not the screen. The delegate finishes first and the memory
    // is released after it; the flag decides only whether that release happens.
    presentSelectedProject(false, [delegate, reloadProjects] {
        if (auto d = delegate.lock()) d->actionAfterFinishTransition();
        if (reloadProjects) ProjectManager::shared().releaseAllMemory();
    });
}

void SelectedProjectViewController::swipedDown() {
    log::info("swiped down");
    btnCloseSelProjPressed(nullptr);
}

// ---------------------------------------------------------------- action buttons

ViewPtr SelectedProjectViewController::containerOf(Button* button) const {
    // Without this test a null sender would match a button that has not been built yet. The close
    // button has no row, so it also gives nullptr.
    if (!button) return nullptr;
    if (button == btnSPEdit.get()) return viewEditContainer;
    if (button == btnSPDelete.get()) return viewDeleteContainer;
    if (button == btnSPSave.get()) return viewSaveContainer;
    if (button == btnInstagram.get() || button == btnFb.get() || button == btnTwitter.get())
        return viewShareContainer;
    return nullptr;
}

std::shared_ptr<Button> SelectedProjectViewController::buttonFor(Button* button) const {
    // Turns the raw pointer a control hands over into an owning one, for code that must keep the
    // button beyond the event. A button not in this list gives nullptr.
    for (const auto& b : {btnSPEdit, btnSPDelete, btnSPSave, btnInstagram, btnFb, btnTwitter, btnDown})
        if (b.get() == button) return b;
    return nullptr;
}

void SelectedProjectViewController::btnTouchDown(Button* sender) {
    // Half alpha marks the row as pressed; btnTouchUpOutSide or btnSPActionPressed puts it back.
    if (auto c = containerOf(sender)) c->setAlpha(0.5);
}

void SelectedProjectViewController::btnTouchUpOutSide(Button* sender) {
    if (auto c = containerOf(sender)) c->setAlpha(1.0);
}

void SelectedProjectViewController::dropActiveProjectImage() {
    if (auto project = ProjectManager::shared().activeProject()) project->setProjectImage(nullptr);
}

void SelectedProjectViewController::btnSPActionPressed(Button* sender) {
    // Done ahead of the closing check, so a row dimmed just before the close does not stay dimmed.
    if (auto c = containerOf(sender)) c->setAlpha(1.0);
    // A closing screen takes no more actions: a second Delete confirmed during the close
    // would remove the project that moved into this index.
    if (m_closing) return;

    if (sender == btnSPDelete.get()) {
        auto alert =
            AlertController::create("Delete Project", "Are you sure that you want to delete this project?");
        std::weak_ptr<SelectedProjectViewController> weakSelf =
            std::static_pointer_cast<SelectedProjectViewController>(shared_from_this());
        alert->addAction(
            AlertAction::create("Delete", AlertActionStyle::Destructive, [weakSelf](AlertAction&) {
                auto self = weakSelf.lock();
                // Checked again because the alert can stay open while the screen starts to close
                // or goes away.
                if (!self || self->m_closing) return;
                // Read now, while the project is still at its index, and carried by value into the
                // completion.
                const auto type = self->shownProjectType();
                std::weak_ptr<SelectedProjectVCProtocol> delegate = self->spDelegate;
                // The delegate deletes after the picture has flown back, so the thumbnail's rect
                // can still be asked for during the close.
                self->presentSelectedProject(false, [delegate, type] {
                    EventTracker::tagEvent(AnalyticsEvent::kProjectDeleted, withType({}, type));
                    if (auto d = delegate.lock()) d->actionForDeleteProject();
                });
            }));
        alert->addAction(AlertAction::create("Cancel", AlertActionStyle::Cancel, nullptr));
        presentViewController(alert, true);
        return;
    }
    if (sender == btnSPEdit.get()) {
        // A second press would ask the delegate for the editor again. The flag is cleared when the
        // screen next opens or closes.
        if (m_editPressed) return;
        m_editPressed = true;
        if (auto d = spDelegate.lock()) d->presentNextControllerProjectNumber(intSelectedProject);
        return;
    }
    if (sender == btnSPSave.get()) {
        // Tagged before the save starts, so it counts presses and not successful saves.
        EventTracker::tagEvent(AnalyticsEvent::kSaveClicked,
                               withType({{EventAttributeKey::kPlacement, std::string(kPlacementShareMenu)}},
                                        shownProjectType()));
        strEventPlacement = kPlacementShareMenu;
        // Dropped before the save begins, so the save cannot pick up the image the active project
        // held until now.
        dropActiveProjectImage();
        actionSaveProjectFor(btnSPSave);
    }
}

} // namespace tintora
