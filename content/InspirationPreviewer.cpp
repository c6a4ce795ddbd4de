/*
 * Runs the viewer through a cycle of opening and closing on views that are built once and reused.
 * Opening puts the image view on the thumbnail's rectangle, fills in picture and description, then
 * animates it to a computed size around ptOriginalCenter while the backdrop fades in and the
 * bottom bar slides up. Closing plays these moves backwards to the remembered rectangle, hides the
 * view and runs the hide completion. The button, the tap and the swipe all end in
 * btnClossPressed(), and m_link ties a late download to the image now wanted.
 */
#include "content/InspirationPreviewer.h"

#include "content/InspirationCollectionView.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "platform/net/WebImageManager.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/ImageEffects.h"

namespace tintora {

using namespace platform::ui;

namespace {
constexpr double kBarHeight = 120;
constexpr double kTopBarHeight = 88;
} // namespace

void InspirationPreviewer::didCreate() {
    View::didCreate();
    const double w = bounds().width(), h = bounds().height();
    autoresizingMask = FlexibleWidth | FlexibleHeight;
    viewBlurBackground = VisualEffectView::create(BlurEffectStyle::Regular, bounds());
    viewBlurBackground->autoresizingMask = FlexibleWidth | FlexibleHeight;
    viewBlurBackground->accessibilityIdentifier = "viewBlurBackground";
    addSubview(viewBlurBackground);

    imgVIew = ImageView::create();
    imgVIew->contentMode = ContentMode::ScaleAspectFill;
    imgVIew->setClipsToBounds(true);
    imgVIew->accessibilityIdentifier = "imgVIew";
    addSubview(imgVIew);

    // Starts right below the visible area, at y = h; presenting slides it up by its own height.
    viewBottomBar = View::create(Rect(0, h, w, kBarHeight));
    viewBottomBar->setBackgroundColor(Color::white());
    viewBottomBar->autoresizingMask = FlexibleWidth | FlexibleTopMargin;
    viewBottomBar->accessibilityIdentifier = "viewBottomBar";
    lblTitle = Label::create("", Rect(20, 12, w - 40, 26));
    lblTitle->setFont(platform::graphics::Font::boldSystemFont(18));
    lblTitle->accessibilityIdentifier = "lblTitle";
    lblDescrioption = Label::create("", Rect(20, 42, w - 40, kBarHeight - 52));
    lblDescrioption->setNumberOfLines(0);
    lblDescrioption->accessibilityIdentifier = "lblDescrioption";
    viewBottomBar->addSubview(lblTitle);
    viewBottomBar->addSubview(lblDescrioption);
    addSubview(viewBottomBar);

    viewSecondaryTopBar = View::create(Rect(0, 0, w, kTopBarHeight));
    viewSecondaryTopBar->autoresizingMask = FlexibleWidth;
    viewSecondaryTopBar->accessibilityIdentifier = "viewSecondaryTopBar";
    addSubview(viewSecondaryTopBar);
    btnCross = Button::create(ButtonType::Custom, Rect(w - 56, kTopBarHeight - 44, 44, 44));
    btnCross->setTitle("\u2715");
    // Dark: the cross lies on the light blur of the home screen, where white barely shows.
    btnCross->setTitleColor(Color(0.12, 0.12, 0.12, 1));
    btnCross->autoresizingMask = FlexibleLeftMargin;
    btnCross->accessibilityIdentifier = "btnCross";
    // The handler holds a plain pointer: an owning one would form a cycle, since the previewer
    // owns the button.
    btnCross->addTarget([this](Control&) { btnClossPressed(); }, ControlEventTouchUpInside);
    addSubview(btnCross);

    // The image's resting place: centred above the bottom bar.
    imgVIew->setFrame(Rect(w / 2 - 1, (h - kBarHeight) / 2 - 1, 2, 2));
    setHidden(true);
}

void InspirationPreviewer::layoutSubviews() {
    View::layoutSubviews();
    // An x of 0 stands for not yet recorded. The centre is taken once, while the image view still
    // has its small initial frame; later passes must not replace it with the centre of an image in
    // motion. For a previewer created at 375 by 812 it is x = 187.5 and y = (812 - 120) / 2 = 346.
    if (ptOriginalCenter.x == 0) ptOriginalCenter = imgVIew->center();
    if (!resizedOnce && platform::ui::DeviceProfile::current().safeAreaInsets.top > 20) {
        // The changes below are relative to the current frames, so a second run would add them up;
        // the flag limits them to one.
        resizedOnce = true;
        Rect bar = viewSecondaryTopBar->frame();
        bar.size.height += 44;
        viewSecondaryTopBar->setFrame(bar);
        Rect cross = btnCross->frame();
        cross.origin.y -= 34;
        btnCross->setFrame(cross);
    }
}

void InspirationPreviewer::swipedDown() {
    platform::foundation::log::debug("swiped down");
    btnClossPressed();
}

void InspirationPreviewer::backgroundTapped(Point location) {
    if (!imgVIew->frame().contains(location)) btnClossPressed();
}

Size InspirationPreviewer::getSizeForSelectedImg() const {
    auto image = imgVIew->image();
    if (!image) return {0, 0};
    const double w = image->size().width, h = image->size().height;
    // Avoids dividing by zero for an image without extent.
    if (w == 0 || h == 0) return {w, h};
    const double margin = platform::ui::DeviceProfile::current().idiom == UserInterfaceIdiom::Pad ? 60 : 20;
    const double available = bounds().width() - margin;
    // The longer side gets the available length and the other follows the proportions. At a width
    // of 375 with the margin of 20 that length is 355: a 600 by 800 image becomes 266.25 by 355,
    // an 800 by 600 one 355 by 266.25.
    return w < h ? Size{w / h * available, available} : Size{available, h / w * available};
}

void InspirationPreviewer::presentInspirationViewerWithImageUrl(const std::string& url,
                                                                const std::string& description,
                                                                Rect initialImageRect,
                                                                std::function<void()> hiddenCompletion) {
    // The resting centre is the image view's place before its first presentation.
    if (ptOriginalCenter.x == 0) ptOriginalCenter = imgVIew->center();
    // Created on the first presentation and kept, so showing the viewer again adds no second
    // recognizer.
    if (!swipeDown) {
        swipeDown = SwipeGestureRecognizer::create([this](SwipeGestureRecognizer&) { swipedDown(); });
        swipeDown->direction = SwipeDirectionDown;
        addGestureRecognizer(swipeDown);
    }
    if (!tapBackground) {
        tapBackground = TapGestureRecognizer::create(
            [this](TapGestureRecognizer& g) { backgroundTapped(g.locationInView(this)); });
        addGestureRecognizer(tapBackground);
    }
    // Closing shrinks the image back to this rectangle, so it must be in the previewer's
    // coordinates.
    rcLastSelectedImage = initialImageRect;
    // The strip loaded the image already; otherwise the placeholder shows until it comes.
    auto image = platform::net::WebImageManager::shared().imageFromMemoryCache(url);
    if (!image) {
        image = ImageEffects::vrn_imageWithName("PlaceholderImage", platform::foundation::Bundle::main());
        std::weak_ptr<InspirationPreviewer> weakSelf = std::static_pointer_cast<InspirationPreviewer>(
            std::static_pointer_cast<View>(shared_from_this()));
        m_link = url;
        platform::net::WebImageManager::shared().loadImageWithURL(
            url, platform::net::WebImageHighPriority | platform::net::WebImageRetryFailed,
            [weakSelf](const platform::graphics::ImagePtr& loaded, const std::string&,
                       const std::string& link) {
                auto self = weakSelf.lock();
                // Only the picture changes here; the frame keeps the size worked out at
                // presentation.
                if (self && loaded && self->m_link == link) self->imgVIew->setImage(loaded);
            });
    }
    // Also needed for a cached image: an earlier link's download still under way then no longer
    // matches and is dropped.
    m_link = url;
    imgVIew->setImage(image);
    lblDescrioption->setText(description);
    imgVIew->setFrame(initialImageRect);
    // A previous close left rounded corners on the view.
    imgVIew->setCornerRadius(0);
    viewBlurBackground->setAlpha(0);
    hideCompletion = std::move(hiddenCompletion);
    setHidden(false);
    const double h = bounds().height();
    Rect bar = viewBottomBar->frame();
    bar.origin.y = h;
    viewBottomBar->setFrame(bar);
    // Must follow setImage(), because the size is computed from the image view's current picture.
    const Size target = getSizeForSelectedImg();
    const Point centre = ptOriginalCenter;
    View::animateWithDuration(
        kAnimationDuration, 0, 1.0, 0, AnimationOptionCurveEaseOut, [this, target, centre, h] {
            viewBlurBackground->setAlpha(1);
            imgVIew->setFrame(
                Rect(centre.x - target.width / 2, centre.y - target.height / 2, target.width, target.height));
            Rect b = viewBottomBar->frame();
            b.origin.y = h - b.height();
            viewBottomBar->setFrame(b);
        });
}

void InspirationPreviewer::btnClossPressed() {
    const double h = bounds().height();
    const Rect back = rcLastSelectedImage;
    View::animateWithDuration(
        kAnimationDuration, 0, 1.0, 0, AnimationOptionCurveEaseOut,
        [this, back, h] {
            viewBlurBackground->setAlpha(0);
            imgVIew->setFrame(back);
            // The cell rounds itself with the same 2/15 of the height, so the image lands with the
            // tile's corners.
            imgVIew->setCornerRadius(back.height() * 2 / 15);
            Rect b = viewBottomBar->frame();
            b.origin.y = h;
            viewBottomBar->setFrame(b);
        },
        [this](bool) {
            // Hidden first, so the completion finds the previewer already out of view.
            setHidden(true);
            if (hideCompletion) hideCompletion();
        });
}

} // namespace tintora
