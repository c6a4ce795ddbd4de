#include "content/InspirationPreviewer.h"

#include "content/InspirationCollectionView.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Font.h"
#include "platform/net/WebImageManager.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/ImageEffects.h"

namespace tintora {

using namespace platform::ui;

namespace {
constexpr double kBarHeight = 120;
}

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

    btnCross = Button::create(ButtonType::Custom, Rect(w - 56, 44, 44, 44));
    btnCross->setTitle("\u2715");
    btnCross->autoresizingMask = FlexibleLeftMargin;
    btnCross->accessibilityIdentifier = "btnCross";
    btnCross->addTarget([this](Control&) { btnClossPressed(); }, ControlEventTouchUpInside);
    addSubview(btnCross);

    auto tap = TapGestureRecognizer::create([this](TapGestureRecognizer& g) {
        const Point p = g.locationInView(this);
        if (!imgVIew->frame().contains(p)) btnClossPressed();
    });
    addGestureRecognizer(tap);
    setHidden(true);
}

Size InspirationPreviewer::getSizeForSelectedImg() const {
    auto image = imgVIew->image();
    if (!image) return {0, 0};
    const double w = image->size().width, h = image->size().height;
    if (w == 0 || h == 0) return {w, h};
    const double available = bounds().width() - 20;
    return w < h ? Size{w / h * available, available} : Size{available, h / w * available};
}

void InspirationPreviewer::presentInspirationViewerWithImageUrl(const std::string& url,
                                                                const std::string& description,
                                                                Rect initialImageRect,
                                                                std::function<void()> hiddenCompletion) {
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
                if (self && loaded && self->m_link == link) self->imgVIew->setImage(loaded);
            });
    }
    m_link = url;
    imgVIew->setImage(image);
    lblDescrioption->setText(description);
    imgVIew->setFrame(initialImageRect);
    imgVIew->setCornerRadius(0);
    viewBlurBackground->setAlpha(0);
    hideCompletion = std::move(hiddenCompletion);
    setHidden(false);
    const double h = bounds().height();
    Rect bar = viewBottomBar->frame();
    bar.origin.y = h;
    viewBottomBar->setFrame(bar);
    const Size target = getSizeForSelectedImg();
    const Point centre{bounds().width() / 2, (h - kBarHeight) / 2};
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
            imgVIew->setCornerRadius(back.height() * 2 / 15);
            Rect b = viewBottomBar->frame();
            b.origin.y = h;
            viewBottomBar->setFrame(b);
        },
        [this](bool) {
            setHidden(true);
            if (hideCompletion) hideCompletion();
        });
}

} // namespace tintora
