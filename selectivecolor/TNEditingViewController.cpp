/*
 * Runs the photo editing screen: it takes the original and edited images from the launch project,
 * turns them into upright copies decoded from JPEG, shows them on an OpenGL canvas with a compare
 * view over it, and passes tool, undo, banner, save and back actions on. loadView() builds and
 * wires the controls, and viewDidLoad() then needs them to create the canvas, lay out the views,
 * load the textures and apply the mask, in that order. Touches, tool panels and saving are handled
 * by helpers created on first use, which work on the controller's own outlets. CanvasBuild can
 * make the canvas ahead in slices, with the GL drawing on a background queue and the view work on
 * the caller's thread; viewDidLoad() accepts the result only when its inputs match.
 */
#include "selectivecolor/TNEditingViewController.h"

#include "device/NotchDetector.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Trace.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLCurrentState.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/ui/Device.h"
#include "platform/ui/Event.h"
#include "platform/ui/Touch.h"
#include "projects/screens/SaveRouter.h"
#include "projects/screens/VRNPromotionSaveRouter.h"
#include "projects/services/ProjectManager.h"
#include "projects/services/TintoraProject.h"
#include "routing/EditorExit.h"
#include "selectivecolor/TNEditingScene.h"
#include "selectivecolor/TNEditorBanner.h"
#include "ui/ImageEffects.h"

#include <algorithm>
#include <cmath>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tintora {

using namespace platform::ui;
using platform::graphics::Color;
using platform::graphics::ImageCodec;
using platform::graphics::ImagePtr;
using platform::graphics::ImageUtils;
namespace log = platform::foundation::log;
namespace trace = platform::foundation::trace;

namespace {
// The image decoded from its own JPEG encoding at quality 1.0 (the stored form of the
// editor's images); the image itself when it cannot be encoded.
ImagePtr reencodedAsJPEG(const ImagePtr& image) {
    // Null in gives null out, while a failed decode, like a failed encode, falls back to the
    // input. A non-null image therefore never becomes null here, and viewDidLoad() can chain this
    // after scaleAndRotateImage() without further checks.
    if (!image) return nullptr;
    auto encoded = ImageCodec::encodeJPEG(image, 1.0);
    if (encoded.bytes.empty()) return image;
    auto decoded = ImageCodec::decode(encoded.bytes, 1.0);
    return decoded.image ? decoded.image : image;
}
ImagePtr imageNamed(const std::string& name) {
    return ImageEffects::vrn_imageWithName(name, platform::foundation::Bundle::main());
}
} // namespace

// The two router factories are replaceable members. The hooks made in saving() look them up at
// call time, so a factory assigned later still takes effect, and an emptied one yields a null
// router.
TNEditingViewController::TNEditingViewController() {
    setTitle(kScreenTitle);
    makeSaveRouter = []() -> RouterProtocolPtr { return std::make_shared<VRNPromotionSaveRouter>(); };
    makeBackRouter = []() -> RouterProtocolPtr {
        auto router = std::make_shared<SaveRouter>();
        router->setIsBack(true);
        return router;
    };
}

TNEditingViewController::~TNEditingViewController() {
    // The canvas is cleaned up while it still exists, and its reference is dropped afterwards. It
    // is null when the view was never loaded.
    if (canvasView) canvasView->cleanupStuff();
    canvasView.reset();
    colorImage.reset();
    originalColorImage.reset();
    restoreImage.reset();
#if defined(__GLIBC__)
    // The closed editor's photo-sized buffers are free now but their pages stay with the
    // process until the allocator hands them back.
    platform::foundation::dispatch::main().async([] { malloc_trim(0); });
#endif
}

// Needs the controller to be owned by a shared_ptr already, so it cannot be used from the
// constructor or the destructor.
std::shared_ptr<TNEditingViewController> TNEditingViewController::self() {
    return std::static_pointer_cast<TNEditingViewController>(shared_from_this());
}

bool TNEditingViewController::isPad() const {
    return Device::current().userInterfaceIdiom() == UserInterfaceIdiom::Pad;
}

// ---------------------------------------------------------------- set-up

void TNEditingViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // 1. The project's images; the project's in-memory copies are dropped (its files stay).
    auto project = m_launch.project;
    // Ownership of the pixels moves from the project to this controller: each image is fetched
    // before the project's reference is cleared. Only a TintoraProject carries an edited image, so
    // restoreImage stays as it was for other projects.
    if (project) {
        colorImage = project->originalImage();
        if (auto tintora = std::dynamic_pointer_cast<TintoraProject>(project)) {
            restoreImage = tintora->editedImage();
            tintora->setEditedImage(nullptr);
        }
        project->setOriginalImage(nullptr);
    }
    if (!colorImage) log::warning("TNEditingViewController: the active project has no original image");

    // The canvas made ahead is taken only for what it was made from: this photo in the stored
    // form handed over, this mask, and nothing to restore.
    const bool canvasMadeAhead = m_preparedCanvas && colorImage && colorImage == m_storedFormSource &&
                                 m_storedForm && m_storedForm == m_preparedCanvasForm && !restoreImage &&
                                 segmentationMask && segmentationMask == m_preparedCanvasMask;
    // The test above compares pointers, not pixels, so an equal photo held in another object is
    // refused. An image to restore also rules the canvas out, because CanvasBuild loads its
    // textures with no restore image. Once reset, initCanvasAndCompareImageView() creates a new
    // canvas instead.
    if (!canvasMadeAhead) m_preparedCanvas.reset();
    m_preparedCanvasForm.reset();
    m_preparedCanvasMask.reset();

    // 2-4. Canvas, compare view, the views and controls, the fit.
    {
        trace::Span span("editor.canvas");
        // Must come before the subviews are laid out, as that step adds canvasView and
        // compareImageView to subView. It measures the project's image as delivered, before the
        // upright copy replaces it, just as CanvasBuild measures its photo.
        initCanvasAndCompareImageView();
    }
    {
        trace::Span span("editor.views");
        initializeAndFixSubviewPositions();
        // Comes after the layout because centring the canvas needs subView, which the previous
        // call creates.
        btnFitPressed(nullptr);
    }

    // 5-6. Upright copies in their stored (JPEG) form (the photo's made beforehand when it was).
    colorImage =
        m_storedForm && colorImage == m_storedFormSource ? m_storedForm : uprightStoredForm(colorImage);
    // Both references have served their purpose once colorImage is chosen; dropping them keeps the
    // source photo from staying in memory beside its stored form.
    m_storedForm.reset();
    m_storedFormSource.reset();
    originalColorImage = colorImage;
    // Takes the same route as the photo, so both textures come from upright images at one point
    // per pixel. Without an edited image, null passes through both calls.
    restoreImage = reencodedAsJPEG(scaleAndRotateImage(restoreImage));

    // 7-8.
    compareImageView->setAlpha(1);
    compareImageView->setImage(originalColorImage);
    // With a mask, the canvas is first shown once the mask is drawn in (below).
    if (originalColorImage && !canvasMadeAhead) {
        trace::Span span("editor.textures");
        canvasView->initializeTexturesWithImage(originalColorImage, restoreImage, !segmentationMask);
    }

    // 9. The starting mode and brush.
    drawingMode = DrawingMode::Color;
    drawingModeGL = CanvasMode::Color;
    isPanning = false;
    // A null sender counts as tag 0, which sets the starting opacity without a button press.
    opacityChange(nullptr);
    // Starting recolour value; reColor() replaces it with the panel's selected colour when there
    // is one, and so does each choice reported by the panel.
    reColorColor = Color(0.882812, 0, 1, 1);
    BrushSlider->minimumTrackTintColor = Color::white();
    BrushSlider->maximumTrackTintColor = Color(1, 1, 1, 0.3);
    // The mode fields already hold Color, so the call skips its mode branch. It is made for the
    // rest: recolour panel hidden, brush panel closed, two-finger panning.
    colorAction(nullptr);
    changeSelection(colorButton);

    // 10.
    compareImageView->setFrame(canvasView->frame());
    // Lets the next viewWillAppear() do its one-time notch adjustment for this freshly loaded
    // view.
    isUIAdjustmentDone = false;

    // 11.
    loadBannerView();

    // 12. The automatic mask becomes the canvas state and the undo base.
    if (segmentationMask && originalColorImage && !canvasMadeAhead) {
        trace::Span span("editor.mask");
        canvasView->segmentationMask(segmentationMask);
    }
    // Runs after the mask step because the mask becomes the undo base; checking earlier would show
    // the buttons for a state that is about to change.
    checkUndoRedoButtonState();
}

// Returns the scale that fits the image between the bars with 20 points to spare in each
// direction, without enlarging it. With a 400x800 root and bars of 60 and 100, the room is
// 380x620. A 1000x4000 image is first narrowed to 380x1520, then limited to height 620, which
// gives width 155 and scale 0.155. A 100x100 image already fits and gives 1.
double TNEditingViewController::fitScaleForImageSize(platform::graphics::Size imageSize,
                                                     platform::graphics::Size rootSize, double topBarHeight,
                                                     double bottomBarHeight) {
    const float w0 = static_cast<float>(imageSize.width);
    const float h0 = static_cast<float>(imageSize.height);
    // An empty image would lead to a division by zero below, so it gets the neutral scale.
    if (w0 <= 0 || h0 <= 0) return 1;
    const float aw = static_cast<float>(rootSize.width) - 20;
    const float ah = static_cast<float>(rootSize.height - topBarHeight - bottomBarHeight) - 20;
    float w = w0, h = h0;
    // Width is limited first and the height follows in proportion; the height limit below then
    // works on this reduced size. Either limit, or both, may apply.
    if (!(w0 < aw)) {
        w = aw;
        h = h0 * aw / w0;
    }
    const float fitH = h < ah ? h : ah;
    const float fitW = w * fitH / h;
    return fitW / w0;
}

void TNEditingViewController::initCanvasAndCompareImageView() {
    // Without a photo the canvas is still created, at 1x1, so that the later layout steps have a
    // view to work on.
    const auto size = colorImage ? colorImage->size() : platform::graphics::Size{1, 1};
    // The exchange hands over the prepared canvas and empties the member, leaving canvasView as
    // the controller's reference to it. viewDidLoad() has already dropped a canvas that does not
    // match.
    canvasView = m_preparedCanvas ? std::exchange(m_preparedCanvas, nullptr)
                                  : TNCanvasViewGL::create(Rect(0, 0, size.width, size.height));
    canvasView->accessibilityIdentifier = "canvasView";
    flCanvasViewScaleToFit = fitScaleForImageSize(size, view()->bounds().size, TopView->frame().height(),
                                                  BottomView->frame().height());
    canvasView->setTransform(
        platform::graphics::AffineTransform::scale(flCanvasViewScaleToFit, flCanvasViewScaleToFit));
    compareImageView = ImageView::create();
    compareImageView->accessibilityIdentifier = "compareImageView";
    // The frame reflects the transform, so it is copied only after the fit scale is set.
    // Interaction is off because this view lies over the canvas and would otherwise take its
    // touches.
    compareImageView->setFrame(canvasView->frame());
    compareImageView->userInteractionEnabled = false;
    // The fitted scale becomes the lower zoom limit, so it has to be read after setTransform().
    flMinZoomScale = canvasLayerScale();
}

double TNEditingViewController::canvasLayerScale() const {
    return TNTouchLayer::layerScaleOf(canvasView.get());
}

void TNEditingViewController::adjustBottomToolsPosition() {
    TNEditingScene::adjustBottomToolsPosition(*this, view()->bounds().width());
}

void TNEditingViewController::initializeAndFixSubviewPositions() {
    auto root = view();
    const double W = root->bounds().width();
    const double H = root->bounds().height();
    if (!isPad()) adjustBottomToolsPosition();

    // Extends 100 points past the left and right edges and 50 past the top and bottom, yet keeps
    // the root's centre. For a 400x800 root it is 600x900 at (-100, -50), with its middle at (200,
    // 400). subView below uses the same rectangle, so points in the two views agree.
    subViewForBrushLabelMove = View::create(Rect(-100, -50, W + 200, H + 100));
    subViewForBrushLabelMove->accessibilityIdentifier = "subViewForBrushLabelMove";
    setGesture(root);
    root->addSubview(subViewForBrushLabelMove);
    root->sendSubviewToBack(subViewForBrushLabelMove);

    if (isPad()) {
        BrushSlider->setMinimumValue(20);
        BrushSlider->setMaximumValue(130);
    } else {
        BrushSlider->setMinimumValue(10);
        BrushSlider->setMaximumValue(100);
    }
    // Starts at the middle of the range: 75 on a pad, 55 elsewhere. The range has to be set first,
    // as the midpoint is read back from the slider.
    BrushSlider->setValue((BrushSlider->minimumValue() + BrushSlider->maximumValue()) / 2);
    brush = BrushSlider->value();

    // Centres the size preview so that its bottom edge is 20 points above the brush panel. With
    // the panel at y 600 and a box 100 high, the centre is at 530 and the bottom at 580.
    // bannerAdLoaded() repeats this sum when the panel moves, so the two must change together.
    const Rect box = effectViewBrushSizeAdjust->frame();
    effectViewBrushSizeAdjust->setCenter(
        {W / 2, subViewForBrushButton->frame().origin.y - 20 - box.height() / 2});
    effectViewBrushSizeAdjust->setHidden(true);
    isBrushSizeUpdated = true;
    imageViewForbrushSet = ImageView::create();
    // The preview is 10 points larger than the brush on each axis: 65x65 for the starting brush of
    // 55.
    imageViewForbrushSet->setFrame(Rect(0, 0, brush + 10, brush + 10));
    imageViewForbrushSet->accessibilityIdentifier = "imageViewForbrushSet";

    subView = View::create(Rect(-100, -50, W + 200, H + 100));
    subView->accessibilityIdentifier = "subView";
    subView->setBackgroundColor(root->backgroundColor());
    subView->userInteractionEnabled = false;
    root->addSubview(subView);
    // The compare view is added after the canvas and so covers it; showing the original is then
    // just a matter of alpha. Both share subView's coordinates, which is what allows one frame to
    // be copied to the other.
    subView->addSubview(canvasView);
    subView->addSubview(compareImageView);
    canvasView->setCenter({subView->bounds().width() / 2, subView->bounds().height() / 2});

    initializeMagnifyingView();

    // Sent back last, so the canvas ends up behind the controls and behind
    // subViewForBrushLabelMove, which was sent to the back earlier.
    root->sendSubviewToBack(subView);
    subView->setClipsToBounds(true);
    effectViewBrushSizeAdjust->setCornerRadius(15);
    effectViewBrushSizeAdjust->setClipsToBounds(true);
    subViewForBrushButton->setCornerRadius(15);
    subViewForBrushButton->setClipsToBounds(true);

    createBrushLabel();

    // Built to fill its container, whose bounds must be final by now. The panel reports colour and
    // algorithm choices to this controller as its delegate.
    recolorPanel = TNRecolorPanel::initWithFrame(
        Rect(0, 0, recolorPanelContainer->bounds().width(), recolorPanelContainer->bounds().height()));
    recolorPanel->setCustomDelegate(self());
    recolorPanelContainer->addSubview(recolorPanel);
}

std::shared_ptr<TNCanvasViewGL> TNEditingViewController::prepareCanvas(const ImagePtr& photo,
                                                                       const ImagePtr& storedForm,
                                                                       const ImagePtr& mask) {
    // Makes the whole canvas in one blocking call. A mask is demanded up front because finish()
    // returns null without one, and the work before it would be wasted.
    auto build = mask ? beginCanvas(photo, storedForm, mask) : nullptr;
    return build ? build->finish() : nullptr;
}

std::shared_ptr<TNEditingViewController::CanvasBuild>
TNEditingViewController::beginCanvas(const ImagePtr& photo, const ImagePtr& storedForm,
                                     const ImagePtr& mask) {
    // The mask may be null here, unlike the other two: the build then does the earlier slices and
    // rests until it has one. The object has to come from make_shared, since step() calls
    // shared_from_this().
    if (!photo || !storedForm) return nullptr;
    return std::make_shared<CanvasBuild>(photo, storedForm, mask);
}

TNEditingViewController::CanvasBuild::CanvasBuild(ImagePtr photo, ImagePtr storedForm, ImagePtr mask)
    : m_photo(std::move(photo)), m_storedForm(std::move(storedForm)), m_mask(std::move(mask)) {}

// Tells a resting build from a running or finished one. While this holds, step() does nothing,
// finishThen() calls back at once and finish() returns null.
bool TNEditingViewController::CanvasBuild::waitingForMask() const {
    // A canvas without a context has nothing to draw the mask in: it waits for nothing.
    return !m_busy && m_next == kMaskSlice && !m_mask && m_canvas && m_canvas->context();
}

void TNEditingViewController::CanvasBuild::step() {
    // Makes at most one slice per call. For a drawing slice the call returns with m_busy set, and
    // m_next moves on only when drawnInBackground() or finish() collects the result, so calls made
    // in between have no effect.
    if (done() || m_busy || waitingForMask()) return;
    const int slice = m_next;
    if (slice == kSetUpSlice || slice == kMaskSlice) {
        // The canvas's GL set-up and the photo drawn in, then the mask: each hundreds of
        // milliseconds of a software driver's work on a large photo, so not on the main
        // thread. Nothing else touches the canvas meanwhile; its context is current on no
        // thread between two slices.
        m_busy = true;
        {
            std::lock_guard lock(m_drawnMutex);
            // Cleared before the work is queued; a flag left over from the previous drawing slice
            // would let finish() go on while this one is still drawing.
            m_drawn = false;
        }
        platform::foundation::dispatch::global(platform::foundation::dispatch::Priority::High)
            .async([self = shared_from_this(), slice]() mutable {
                if (onDrawingInBackground) onDrawingInBackground();
                self->drawSlice(slice);
                {
                    std::lock_guard lock(self->m_drawnMutex);
                    self->m_drawn = true;
                }
                // finish() may be blocking the main thread, where the block posted below could not
                // run. This signal is what lets it continue, so the flag is set and announced
                // before that block is posted.
                self->m_drawnChanged.notify_all();
                // The build, and the canvas with it, are let go on the main thread only.
                platform::foundation::dispatch::main().async(
                    [self = std::move(self), slice] { self->drawnInBackground(slice); });
                // The build's reference has been moved into the main-thread block by now, so self
                // must not be used here; the hook gets just the slice number.
                if (onDrawnInBackground) onDrawnInBackground(slice);
            });
        return;
    }
    {
        trace::Span span("editor.canvas.ahead");
        // Whatever GL work was current goes on after this.
        auto previous = platform::gl::GLContext::currentContext();
        switch (slice) {
        case 0: {
            // Creates the view alone, at the photo's size. Its GL set-up is left to the next
            // drawing slice, so this one stays cheap enough for the calling thread.
            const auto size = m_photo->size();
            m_canvas = TNCanvasViewGL::createWithoutGL(Rect(0, 0, size.width, size.height));
            break;
        }
        default:
            // The picture read back by drawMask() is handed over and released here, which leaves
            // little work for this thread. Without one the canvas shows its state itself, and a
            // canvas with no context is passed over so that the build can still reach its end.
            if (m_picture)
                m_canvas->showPicture(std::exchange(m_picture, nullptr));
            else if (m_canvas->context())
                m_canvas->showCurrentState();
            break;
        }
        platform::gl::GLContext::setCurrentContext(previous);
    }
    sliceMade(slice);
}

void TNEditingViewController::CanvasBuild::drawSlice(int slice) {
    platform::gl::GLCurrentState previous; // a context of another module, put back at the end
    if (slice == kSetUpSlice)
        setUp();
    else
        drawMask();
    // A GL context can be current on one thread at a time, so the canvas's is released before the
    // next slice uses it from another thread. The context saved in previous comes back after this,
    // when that object is destroyed.
    platform::gl::GLContext::setCurrentContext(nullptr);
}

void TNEditingViewController::CanvasBuild::setUp() {
    trace::Span span("editor.canvas.ahead.setup");
    m_canvas->initOpenGLThings();
    // The later slices still run but find no context and do nothing, waitingForMask() stays false,
    // and finish() ends by returning null.
    if (!m_canvas->context()) return; // logged; the build ends without a canvas
    // No restore image is given, which is why viewDidLoad() refuses this canvas when the project
    // has one. Showing waits for the mask, as it does when the canvas is made there.
    m_canvas->initializeTexturesWithImage(m_storedForm, nullptr, false);
    // The editor's loupe set-up then makes no context as the editor opens.
    m_canvas->prepareLoupeContext();
}

void TNEditingViewController::CanvasBuild::drawMask() {
    // Reached without a mask only when there is no context either, as waitingForMask() holds the
    // build back otherwise.
    if (!m_canvas->context() || !m_mask) return;
    trace::Span span("editor.canvas.ahead.drawn");
    trace::Span masked("editor.canvas.ahead.mask");
    m_canvas->segmentationMask(m_mask, false);
    // Closed by hand so that the mask's time is not counted together with the picture's, which
    // starts next.
    masked.end();
    trace::Span picture("editor.canvas.ahead.picture");
    // Its picture too: the read-back of the screen buffer is most of showing it.
    m_picture = m_canvas->pictureOfCurrentState();
    // Done before a context of the main thread reads its textures.
    m_canvas->finishDrawing();
}

void TNEditingViewController::CanvasBuild::drawnInBackground(int slice) {
    // When finish() has collected the slice, it has cleared m_busy and moved m_next on before this
    // block arrives. A late block for slice 1 then meets m_next at 2 or more and is ignored, so
    // sliceMade() runs once per slice.
    if (m_busy && m_next == slice) { // else finish() took the slice over
        m_busy = false;
        sliceMade(slice);
    }
    // Resumes a parked finishThen(), even when the slice was collected elsewhere. The exchange
    // empties m_then first, because the resumed call may park itself there again at the next
    // drawing slice.
    if (m_then) finishThen(std::exchange(m_then, nullptr));
}

void TNEditingViewController::CanvasBuild::sliceMade(int slice) {
    // Advanced before the callback, so an onSlice handler that looks at the build or steps it sees
    // the next slice rather than the one just made.
    m_next = slice + 1;
    if (onSlice) onSlice(slice, m_canvas);
}

// Drives the build to its end without blocking. Slices for this thread run in the loop; after a
// drawing slice is queued, the next pass finds m_busy set, stores the continuation and returns,
// and drawnInBackground() calls in again. The continuation may run inside this very call, and it
// also runs when the build is merely waiting for a mask, so it must not assume a complete canvas.
void TNEditingViewController::CanvasBuild::finishThen(std::function<void()> then) {
    while (!done() && !waitingForMask()) {
        if (m_busy) {
            m_then = std::move(then);
            return;
        }
        step();
    }
    if (then) then();
}

// Blocks until the canvas is complete and returns it, or null when there is no context or no mask.
// A build that still lacks its mask is left as it is and can go on later.
std::shared_ptr<TNCanvasViewGL> TNEditingViewController::CanvasBuild::finish() {
    while (!done()) {
        if (m_busy) {
            std::unique_lock lock(m_drawnMutex);
            // The predicate covers a worker that finished before the wait began, since that
            // notification is not repeated.
            m_drawnChanged.wait(lock, [this] { return m_drawn; });
            // Takes the slice over from the block still queued for the main thread, which will
            // find m_busy cleared. m_next still names the slice that was running, as only
            // sliceMade() moves it.
            m_busy = false;
            sliceMade(m_next);
            continue;
        }
        if (waitingForMask()) return nullptr;
        // step() would queue these slices and come straight back, so they are drawn directly. The
        // caller's context is put back afterwards because drawSlice() leaves the canvas's context
        // current on no thread.
        if (m_next == kSetUpSlice || m_next == kMaskSlice) {
            // On this thread: the caller waits for the canvas anyway.
            auto previous = platform::gl::GLContext::currentContext();
            drawSlice(m_next);
            platform::gl::GLContext::setCurrentContext(previous);
            sliceMade(m_next);
            continue;
        }
        step();
    }
    return m_canvas && m_canvas->context() && m_mask ? m_canvas : nullptr;
}

ImagePtr TNEditingViewController::uprightStoredForm(const ImagePtr& image) {
    // The conversion viewDidLoad() applies to its photo. A stored form made with it in advance can
    // therefore stand in for the one viewDidLoad() would compute.
    return reencodedAsJPEG(scaleAndRotateImage(image));
}

ImagePtr TNEditingViewController::scaleAndRotateImage(const ImagePtr& image) {
    if (!image) return nullptr;
    // Bakes the orientation into the pixels, so code that uses the image need not consider it. A
    // failed draw gives null, which reencodedAsJPEG() passes on.
    auto upright = ImageUtils::drawUpright(image);
    if (!upright) return nullptr;
    // One point per pixel: the canvas works in points = texels. The same pixels, not a copy.
    return upright->scale() == 1.0 ? upright : upright->withScale(1.0);
}

// ---------------------------------------------------------------- appearance

void TNEditingViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    isActiveViewController = true;
    view()->userInteractionEnabled = true;
    // Done on the first appearance only; repeating it on each return to the screen would move
    // views that are already in place.
    if (!isUIAdjustmentDone) {
        isUIAdjustmentDone = true;
        if (NotchDetector::hasNotch()) {
            TNEditingScene::fitUnderNotch(*this, safeAreaInsets().top);
            // A banner that loaded before the screen first appeared (while the new-project
            // ad covered it) sits above where the bottom bar was: it follows the bar up.
            if (auto banner = m_banner.lock(); banner && banner->superview()) bannerAdLoaded(banner, nullptr);
        }
    }
    presentOriginalWithFadeoutAnimation();
    // The controller is the background-save delegate from here until viewDidDisappear() clears it,
    // which is the span in which beforeBackgroundSave() can be asked for.
    ProjectManager::shared().setBackgroundSaveDelegate(self());
    if (admanager) admanager->bannerScreenWillAppear();
}

void TNEditingViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    view()->userInteractionEnabled = true;
}

void TNEditingViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    view()->userInteractionEnabled = true;
    ProjectManager::shared().setBackgroundSaveDelegate(nullptr);
}

void TNEditingViewController::presentOriginalWithFadeoutAnimation() {
    if (!compareImageView) return;
    compareImageView->setAlpha(1);
    // The animation holds the view itself rather than the controller, so a fade still running does
    // not keep the closed screen alive.
    auto compare = compareImageView;
    View::animateWithDuration(1.5, [compare] { compare->setAlpha(0); });
}

// ---------------------------------------------------------------- transitions

std::shared_ptr<TransitioningProperty> TNEditingViewController::getToTransitionView() {
    // The frame is in subView's coordinates, whose origin lies at (-100, -50) in the root view. A
    // frame at (110, 250) becomes (10, 200) for the transition. Without a superview there is
    // nothing to convert from, and the frame is used unchanged.
    const Rect rect =
        compareImageView->superview()
            ? compareImageView->superview()->convertRectTo(compareImageView->frame(), view().get())
            : compareImageView->frame();
    return TransitioningProperty::create(compareImageView->image(), rect, compareImageView);
}

std::shared_ptr<TransitioningProperty> TNEditingViewController::getFromTransitionView() {
    return getToTransitionView();
}
void TNEditingViewController::actionBeforeFromTransition() {
    // Uses the hidden flag rather than alpha, so the fade and the compare button, which both work
    // through alpha, are not disturbed. Each before hook needs its after hook, or the compare view
    // stays invisible.
    compareImageView->setHidden(true);
}
void TNEditingViewController::actionAfterFromTransition() {
    compareImageView->setHidden(false);
}
void TNEditingViewController::actionBeforeToTransition() {
    compareImageView->setHidden(true);
}
void TNEditingViewController::actionAfterToTransition() {
    compareImageView->setHidden(false);
}

// ---------------------------------------------------------------- modes

void TNEditingViewController::changeSelection(const std::shared_ptr<Button>& button) {
    // Puts all four tool buttons back to their normal images, then marks one as selected, so two
    // cannot appear chosen at once. A button other than the first three ends in the last branch
    // and gives the move tool its selected image.
    if (!button) return;
    colorButton->setImage(imageNamed("TN_color"), ControlStateNormal);
    grayButton->setImage(imageNamed("TN_gray"), ControlStateNormal);
    reColorButton->setImage(imageNamed("TN_recolor"), ControlStateNormal);
    panButton->setImage(imageNamed("TN_move"), ControlStateNormal);
    for (const auto& b : {colorButton, grayButton, reColorButton, panButton})
        b->setSelected(b == button);
    if (button == colorButton)
        colorButton->setImage(imageNamed("TN_color_s"), ControlStateSelected);
    else if (button == grayButton)
        grayButton->setImage(imageNamed("TN_gray_s"), ControlStateSelected);
    else if (button == reColorButton)
        reColorButton->setImage(imageNamed("TN_recolor_s"), ControlStateSelected);
    else
        panButton->setImage(imageNamed("TN_move_s"), ControlStateSelected);
}

void TNEditingViewController::colorAction(Control*) {
    changeSelection(colorButton);
    showOrHideColorPanel(true);
    isPanning = false;
    // Raises the pan recogniser's minimum to two fingers, so that a one-finger drag does not pan
    // while a drawing tool is chosen; panAndZoomAction() lowers it to one.
    panges->minimumNumberOfTouches = 2;
    hideSubViewForbrushSet();
    // drawingMode and drawingModeGL describe the same choice and have to change together, here as
    // in the other tool actions.
    if (drawingMode != DrawingMode::Color) {
        drawingMode = DrawingMode::Color;
        drawingModeGL = CanvasMode::Color;
    }
}

void TNEditingViewController::grayAction(Control*) {
    changeSelection(grayButton);
    showOrHideColorPanel(true);
    isPanning = false;
    panges->minimumNumberOfTouches = 2;
    hideSubViewForbrushSet();
    if (drawingMode != DrawingMode::Gray) {
        drawingMode = DrawingMode::Gray;
        drawingModeGL = CanvasMode::Gray;
    }
}

void TNEditingViewController::reColor(Control*) {
    if (!isActiveViewController) {
        log::info("Recolor pressed: TNEditingViewController is not active!!!");
        return;
    }
    // Picks up the colour currently selected in the panel; with no selection, reColorColor keeps
    // its last value.
    if (auto selected = recolorPanel->getSelectedColor()) reColorColor = *selected;
    hideSubViewForbrushSet();
    changeSelection(reColorButton);
    showOrHideColorPanel(false);
    isPanning = false;
    panges->minimumNumberOfTouches = 2;
    drawingMode = DrawingMode::Recolor;
    drawingModeGL = CanvasMode::Recolor;
}

void TNEditingViewController::panAndZoomAction(Control*) {
    hideSubViewForbrushSet();
    // One finger is enough to pan in this mode. The drawing modes are left alone, since isPanning
    // is what marks the mode, and the next tool action clears it.
    panges->minimumNumberOfTouches = 1;
    isPanning = true;
    changeSelection(panButton);
    showOrHideColorPanel(true);
}

// ---------------------------------------------------------------- undo, compare, fit

void TNEditingViewController::btnUndoPressed(Control*) {
    hideSubViewForbrushSet();
    // The canvas is asked again even though the button should be disabled when nothing is left to
    // undo. The check afterwards updates both buttons, because an undo can also make a redo
    // available.
    if (canvasView->hasAvailableUndoOperation()) canvasView->undoButtonPressed();
    checkUndoRedoButtonState();
}

void TNEditingViewController::btnRedoPressed(Control*) {
    hideSubViewForbrushSet();
    if (canvasView->hasAvailableRedoOperation()) canvasView->redoButtonPressed();
    checkUndoRedoButtonState();
}

// To be called after anything that changes the canvas's history: the undo and redo actions, the
// end of a stroke and the mask in viewDidLoad(). With no canvas both buttons are disabled.
void TNEditingViewController::checkUndoRedoButtonState() {
    undoButton->setEnabled(canvasView && canvasView->hasAvailableUndoOperation());
    redoButton->setEnabled(canvasView && canvasView->hasAvailableRedoOperation());
}

void TNEditingViewController::btnCompareTouchDown(Control*) {
    // The opening fade may still be lowering the alpha, so it is stopped before the original is
    // shown. The frame is copied on each press because the canvas may have been panned or zoomed
    // since the last one.
    compareImageView->removeAllAnimations();
    compareImageView->setFrame(canvasView->frame());
    compareImageView->setAlpha(1);
}

void TNEditingViewController::btnCompareTouchUp(Control*) {
    compareImageView->setAlpha(0);
}

void TNEditingViewController::btnFitPressed(Control*) {
    hideSubViewForbrushSet();
    // Pinching can move the anchor point, and both the scale and the centre are applied relative
    // to it. It goes back to the middle first, or the canvas would land off centre.
    canvasView->setAnchorPoint({0.5, 0.5});
    canvasView->setTransform(
        platform::graphics::AffineTransform::scale(flCanvasViewScaleToFit, flCanvasViewScaleToFit));
    if (subView) canvasView->setCenter({subView->bounds().width() / 2, subView->bounds().height() / 2});
}

std::optional<platform::graphics::Size> TNEditingViewController::colorPickerSize() {
    return recolorPanel ? std::optional(recolorPanel->bounds().size) : std::nullopt;
}

void TNEditingViewController::presentColorPicker(const std::shared_ptr<TNColorPickerView>& picker, bool,
                                                 std::function<void()> completion) {
    // The picker slides up over the place where the brush panel opens: the panel goes, as it
    // does for the other tools.
    hideSubViewForbrushSet();
    if (!picker) return;
    // Where a banner shows above the bottom bar, the recolour panel sits above the banner: the
    // picker takes the panel's place there rather than covering the banner.
    double aboveBanner = 0;
    // Measures from the banner's top edge to the bottom of the view: with a height of 800 and the
    // banner at y 650 the picker is raised by 150. A banner that is gone, hidden or attached
    // elsewhere leaves 0, and the max keeps one lying below the edge from pushing the picker down.
    if (auto banner = m_banner.lock(); banner && banner->superview() == view().get() && !banner->isHidden())
        aboveBanner = std::max(0.0, view()->bounds().height() - banner->frame().minY());
    picker->presentSelfOnView(view(), true, std::move(completion), aboveBanner);
}

void TNEditingViewController::colorSelectedFromRecolorPanel(const Color& color) {
    reColorColor = color;
}

void TNEditingViewController::recolorAlgorithmChangedTo(long index) {
    // Anything but 0 or 1 becomes 0. That also keeps a negative index such as -1 from turning into
    // a huge unsigned value in the cast.
    recolorAlgoGL = (index == 0 || index == 1) ? static_cast<std::uint64_t>(index) : 0;
}

// ---------------------------------------------------------------- tool panels

void TNEditingViewController::showOrHideColorPanel(bool hide) {
    // The argument means hide: true closes the recolour panel, as the other tools do, and false
    // opens it, as reColor() does.
    toolPanels().showOrHideColorPanel(hide);
}

// The picker is cancelled only when the brush panel is about to open; a press that finds the panel
// open leaves the picker alone.
void TNEditingViewController::brushAction(Control*) {
    // The brush panel opens where the colour picker lies: an open picker goes first, as its
    // Cancel takes it (the colour last chosen in it stays), and the panel opens over the
    // recolour panel as it does without the picker.
    if (subViewForBrushButton && subViewForBrushButton->isHidden() && recolorPanel &&
        recolorPanel->viewColorPicker && recolorPanel->viewColorPicker->superview())
        recolorPanel->didCancelColorSelectionOfColorPicker();
    toolPanels().brushAction();
}

void TNEditingViewController::hideSubViewForbrushSet() {
    toolPanels().hideSubViewForbrushSet();
}

void TNEditingViewController::brushChange(Control*) {
    toolPanels().brushChange();
}

void TNEditingViewController::brushsliderEnd(Control*) {
    toolPanels().brushsliderEnd();
}

// The four opacity buttons share this action and are told apart by their tag, so each tag must
// keep matching the value that the tool panels expect.
void TNEditingViewController::opacityChange(Control* sender) {
    toolPanels().opacityChange(sender ? sender->tag : 0);
}

void TNEditingViewController::addBrushBorder(int index) {
    toolPanels().addBrushBorder(index);
}

// ---------------------------------------------------------------- save, back, background

void TNEditingViewController::btnSavePressed(Control*) {
    hideSubViewForbrushSet();
    saving().save();
}

void TNEditingViewController::btnBackPressed(Control*) {
    // The back-to-menu interstitial where it is switched on; the way back follows its
    // answer, shown or not, unless the screen has gone meanwhile.
    std::weak_ptr<TNEditingViewController> weak = self();
    EditorExit::backToMenu([weak] {
        if (auto screen = weak.lock()) screen->backPressedAction();
    });
}

void TNEditingViewController::backPressedAction() {
    // The brush panel is closed before leaving, as it is before saving.
    hideSubViewForbrushSet();
    saving().back();
}

void TNEditingViewController::updateProjectPropertiesWithEditedImage(const ImagePtr& image,
                                                                     const RouterProtocolPtr& router) {
    saving().updateProjectPropertiesWithEditedImage(image, router);
}

void TNEditingViewController::beforeBackgroundSave() {
    saving().beforeBackgroundSave();
}

// ---------------------------------------------------------------- banner

void TNEditingViewController::loadBannerView() {
    TNEditorBanner::loadBannerView(admanager, self(), self());
}

// Can run more than once for the same banner, as viewWillAppear() repeats it after the notch
// adjustment. The order matters: the banner is placed first, the panels are then moved clear of
// it, and the size preview follows the brush panel's new position.
void TNEditingViewController::bannerAdLoaded(const ViewPtr& bannerView, const ViewControllerPtr&) {
    // Held weakly: the controller does not keep the banner alive, so each later use has to lock it
    // and check the result.
    m_banner = bannerView;
    TNEditorBanner::placeAboveBottomBar(bannerView, BottomView);
    // The brush and recolour panels open above the bottom bar, where the banner now is:
    // they move up over it, or its strip would take their buttons' taps. The brush-size
    // preview keeps its place above the brush panel.
    TNEditorBanner::keepPanelAboveBanner(subViewForBrushButton, bannerView, 10);
    // The recolour panel's colour strip is its lowest control; below it the panel is bare.
    if (recolorPanel && recolorPanel->colorCollectionView) {
        const auto strip = recolorPanel->colorCollectionView;
        TNEditorBanner::keepPanelAboveBanner(
            recolorPanelContainerParent, bannerView, 4,
            strip->convertRectTo(strip->bounds(), recolorPanel.get()).maxY());
    }
    if (subViewForBrushButton && effectViewBrushSizeAdjust) {
        const Rect box = effectViewBrushSizeAdjust->frame();
        effectViewBrushSizeAdjust->setCenter(
            {effectViewBrushSizeAdjust->center().x,
             subViewForBrushButton->frame().origin.y - 20 - box.height() / 2});
    }
}

// ---------------------------------------------------------------- touch layer

void TNEditingViewController::touchesBegan(const std::set<Touch*>& touches, const Event* event) {
    touchLayer().touchesBegan(touches, event);
}

void TNEditingViewController::touchesMoved(const std::set<Touch*>& touches, const Event* event) {
    touchLayer().touchesMoved(touches, event);
}

void TNEditingViewController::touchesEnded(const std::set<Touch*>&, const Event*) {
    touchLayer().touchesEnded();
}

void TNEditingViewController::touchesCancelled(const std::set<Touch*>&, const Event*) {
    touchLayer().touchesCancelled();
}

void TNEditingViewController::setGesture(const ViewPtr& root) {
    touchLayer().setGesture(root, self());
}

bool TNEditingViewController::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
    GestureRecognizer*, GestureRecognizer*) {
    // Lets pinch and pan run together, so one two-finger gesture can zoom and move the canvas at
    // the same time.
    return true;
}

void TNEditingViewController::scalePiece(PinchGestureRecognizer& g) {
    touchLayer().scalePiece(g);
}

void TNEditingViewController::detectPan(PanGestureRecognizer& g) {
    touchLayer().detectPan(g);
}

void TNEditingViewController::adjustAnchorPointForGestureRecognizer(GestureRecognizer& g) {
    touchLayer().adjustAnchorPointForGestureRecognizer(g);
}

void TNEditingViewController::setUserInterActionNo() {
    touchLayer().setUserInterActionNo();
}

void TNEditingViewController::createBrushLabel() {
    touchLayer().createBrushLabel();
}

void TNEditingViewController::initializeMagnifyingView() {
    touchLayer().initializeMagnifyingView();
}

void TNEditingViewController::addMagnifyingGlassAtPoint(platform::graphics::Point p) {
    touchLayer().addMagnifyingGlassAtPoint(p);
}

void TNEditingViewController::magnifyingGlassPositionChanged(platform::graphics::Point p) {
    touchLayer().magnifyingGlassPositionChanged(p);
}

void TNEditingViewController::removeMagnifyingGlass() {
    touchLayer().removeMagnifyingGlass();
}

// ---------------------------------------------------------------- collaborators

std::shared_ptr<TNEditingOutlets> TNEditingViewController::outlets() {
    // An aliasing pointer: it refers to the outlets part of this controller but shares ownership
    // of the whole. Holding it strongly keeps the controller alive. state() works the same way.
    return std::shared_ptr<TNEditingOutlets>(self(), static_cast<TNEditingOutlets*>(this));
}

std::shared_ptr<TNEditingState> TNEditingViewController::state() {
    return std::shared_ptr<TNEditingState>(self(), static_cast<TNEditingState*>(this));
}

TNTouchLayer& TNEditingViewController::touchLayer() {
    // Created on first use, because self() and view() are not available while the constructor
    // runs. The hooks capture a weak pointer, as the controller owns the layer and a strong one
    // would close an ownership cycle.
    if (!m_touchLayer) {
        std::weak_ptr<TNEditingViewController> weak = self();
        TNTouchLayer::Hooks hooks;
        hooks.hideBrushPanel = [weak] {
            if (auto s = weak.lock()) s->hideSubViewForbrushSet();
        };
        hooks.strokeEnded = [weak] {
            if (auto s = weak.lock()) s->checkUndoRedoButtonState();
        };
        hooks.isPad = [weak] {
            auto s = weak.lock();
            // A controller that is already gone counts as not being a pad.
            return s && s->isPad();
        };
        m_touchLayer = std::make_shared<TNTouchLayer>(outlets(), state(), view(), std::move(hooks));
    }
    return *m_touchLayer;
}

TNToolPanels& TNEditingViewController::toolPanels() {
    if (!m_toolPanels) m_toolPanels = std::make_unique<TNToolPanels>(outlets(), state(), view());
    return *m_toolPanels;
}

TNEditingSaving& TNEditingViewController::saving() {
    if (!m_saving) {
        std::weak_ptr<TNEditingViewController> weak = self();
        TNEditingSaving::Hooks hooks;
        // These hooks look the controller up on each call, so they see its current photo, project
        // and router factories rather than those of the moment the helper was made. Once the
        // controller has gone they answer false or null, and callers must expect that.
        hooks.hasPhoto = [weak] {
            auto s = weak.lock();
            return s && s->originalColorImage;
        };
        hooks.project = [weak]() -> std::shared_ptr<Project> {
            auto s = weak.lock();
            return s ? s->m_launch.project : nullptr;
        };
        hooks.screen = [weak]() -> ViewControllerPtr { return weak.lock(); };
        hooks.saveRouter = [weak]() -> RouterProtocolPtr {
            auto s = weak.lock();
            return s && s->makeSaveRouter ? s->makeSaveRouter() : nullptr;
        };
        hooks.backRouter = [weak]() -> RouterProtocolPtr {
            auto s = weak.lock();
            return s && s->makeBackRouter ? s->makeBackRouter() : nullptr;
        };
        m_saving = std::make_unique<TNEditingSaving>(outlets(), std::move(hooks));
    }
    return *m_saving;
}

// ---------------------------------------------------------------- the scene

void TNEditingViewController::loadView() {
    ViewController::loadView();
    buildScene();
}

void TNEditingViewController::buildScene() {
    trace::Span span("editor.scene");
    // Has to run before the wiring, which dereferences the buttons and the slider this call puts
    // in place.
    TNEditingScene::build(*this, *view());
    // Actions, as the scene wires them.
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Binds a control's events to a member function through a weak pointer, so a control that
    // outlives the screen does nothing when touched. The sender is passed on, which is how
    // opacityChange() gets at the tag.
    auto wire = [weak](const std::shared_ptr<Control>& control, unsigned events,
                       void (TNEditingViewController::*action)(Control*)) {
        control->addTarget(
            [weak, action](Control& sender) {
                if (auto vc = std::static_pointer_cast<TNEditingViewController>(weak.lock()))
                    ((*vc).*action)(&sender);
            },
            events);
    };
    wire(colorButton, ControlEventTouchUpInside, &TNEditingViewController::colorAction);
    wire(grayButton, ControlEventTouchUpInside, &TNEditingViewController::grayAction);
    wire(reColorButton, ControlEventTouchUpInside, &TNEditingViewController::reColor);
    wire(panButton, ControlEventTouchUpInside, &TNEditingViewController::panAndZoomAction);
    wire(btnBrush, ControlEventTouchUpInside, &TNEditingViewController::brushAction);
    wire(BrushSlider, ControlEventValueChanged, &TNEditingViewController::brushChange);
    // Lifting the finger outside the slider or a cancelled touch also counts as the end; with the
    // inside event alone, brushsliderEnd() would be missed in those cases.
    wire(BrushSlider, ControlEventTouchUpInside | ControlEventTouchUpOutside | ControlEventTouchCancel,
         &TNEditingViewController::brushsliderEnd);
    for (const auto& b : {brush80, brush60, brush40, brush20})
        wire(b, ControlEventTouchUpInside, &TNEditingViewController::opacityChange);
    wire(undoButton, ControlEventTouchUpInside, &TNEditingViewController::btnUndoPressed);
    wire(redoButton, ControlEventTouchUpInside, &TNEditingViewController::btnRedoPressed);
    wire(btnCompare, ControlEventTouchDown, &TNEditingViewController::btnCompareTouchDown);
    // Each way a press can end is wired, so that every touch down is followed by the call that
    // hides the original again. Otherwise it would stay over the canvas after the finger slid off
    // the button.
    wire(btnCompare, ControlEventTouchUpInside | ControlEventTouchUpOutside | ControlEventTouchCancel,
         &TNEditingViewController::btnCompareTouchUp);
    wire(btnFit, ControlEventTouchUpInside, &TNEditingViewController::btnFitPressed);
    wire(btnSave, ControlEventTouchUpInside, &TNEditingViewController::btnSavePressed);
    wire(btnBack, ControlEventTouchUpInside, &TNEditingViewController::btnBackPressed);
}

} // namespace tintora
