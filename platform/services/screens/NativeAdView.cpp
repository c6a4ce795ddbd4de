/*
 * Builds a native ad card and lays it out from its own size. didCreate makes the subviews without
 * content and adds them, and layoutSubviews computes their frames. setNativeAd only stores the ad,
 * so whoever binds one must fill the subviews as well. A tap recognizer on the card counts clicks
 * in m_clicks.
 */
#include "platform/services/screens/NativeAdView.h"

#include "platform/ui/TapGestureRecognizer.h"

namespace platform::services {

using graphics::Color;
using graphics::Font;
using graphics::Rect;

namespace {

std::shared_ptr<ui::Label> nativeAdLabel(const char* identifier, double size, bool bold) {
    auto label = ui::Label::create("", Rect{});
    label->setFont(bold ? Font::boldSystemFont(size) : Font::systemFont(size));
    label->setTextColor(Color::fromBytes(0x38, 0x38, 0x38));
    label->accessibilityIdentifier = identifier;
    return label;
}

std::shared_ptr<ui::ImageView> nativeAdImageView(const char* identifier) {
    auto view = ui::ImageView::create(nullptr);
    view->contentMode = ui::ContentMode::ScaleAspectFit;
    view->accessibilityIdentifier = identifier;
    return view;
}

} // namespace

void NativeAdView::didCreate() {
    setBackgroundColor(Color::white());
    accessibilityIdentifier = "nativeAdView";
    headlineView = nativeAdLabel("headlineView", 15, true);
    bodyView = nativeAdLabel("bodyView", 12, false);
    bodyView->setNumberOfLines(2);
    callToActionView = ui::Button::create(ui::ButtonType::Custom);
    callToActionView->setBackgroundColor(Color::fromBytes(0xEC, 0x00, 0x8C));
    callToActionView->setTitleColor(Color::white());
    callToActionView->setCornerRadius(4);
    callToActionView->accessibilityIdentifier = "callToActionView";
    mediaView = ui::View::create();
    mediaView->setBackgroundColor(Color::fromBytes(0x2A, 0x2A, 0x2A));
    mediaView->accessibilityIdentifier = "mediaView";
    imageView = nativeAdImageView("imageView");
    iconView = nativeAdImageView("iconView");
    starRatingView = nativeAdImageView("starRatingView");
    storeView = nativeAdLabel("storeView", 11, false);
    priceView = nativeAdLabel("priceView", 11, false);
    advertiserView = nativeAdLabel("advertiserView", 11, false);
    // The order matters because mediaView and imageView share one frame: the image is added after
    // the media and so lies above it.
    for (const ui::ViewPtr& v :
         std::initializer_list<ui::ViewPtr>{mediaView, imageView, iconView, headlineView, advertiserView,
                                            bodyView, starRatingView, storeView, priceView, callToActionView})
        addSubview(v);
    // The card holds the recognizer, so the recognizer's action must not hold the card strongly,
    // or neither would be freed.
    std::weak_ptr<ui::View> weak = weak_from_this();
    auto tap = ui::TapGestureRecognizer::create([weak](ui::TapGestureRecognizer&) {
        if (auto self = std::static_pointer_cast<NativeAdView>(weak.lock())) ++self->m_clicks;
    });
    addGestureRecognizer(tap);
}

void NativeAdView::layoutSubviews() {
    ui::View::layoutSubviews();
    // A card: icon, headline and advertiser on top, the media in the middle, the body, the
    // rating, store and price, and the call to action at the bottom.
    const double w = bounds().size.width, h = bounds().size.height;
    const double pad = 8, icon = 40, bottom = 36;
    iconView->setFrame(Rect{pad, pad, icon, icon});
    // Starts 8 past the icon, at x 56, and leaves 8 on the right: a card 320 wide gives 320 - 40 -
    // 24 = 256.
    headlineView->setFrame(Rect{pad * 2 + icon, pad, w - icon - pad * 3, 22});
    advertiserView->setFrame(Rect{pad * 2 + icon, pad + 22, w - icon - pad * 3, 18});
    const double mediaTop = pad * 2 + icon;
    // The media takes the height that the fixed parts leave: 250 gives 250 - 56 - 36 - 34 - 16 =
    // 108. Below 142 the result would be negative, so it stops at 0.
    const double mediaHeight = std::max(0.0, h - mediaTop - bottom - 34 - pad * 2);
    const Rect media{pad, mediaTop, w - pad * 2, mediaHeight};
    mediaView->setFrame(media);
    imageView->setFrame(media);
    bodyView->setFrame(Rect{pad, media.maxY() + 2, w - pad * 2, 32});
    // Counted up from the bottom edge: at a height of 250 the row starts at 210, which is 12 below
    // the end of the body.
    const double rowY = h - bottom - pad / 2;
    starRatingView->setFrame(Rect{pad, rowY + 8, 80, 16});
    storeView->setFrame(Rect{pad + 84, rowY + 6, 60, 20});
    priceView->setFrame(Rect{pad + 148, rowY + 6, 50, 20});
    callToActionView->setFrame(Rect{w - pad - 96, rowY + 2, 96, 28});
}

// Null clears the stored ad. The subviews and the click count stay as they were.
void NativeAdView::setNativeAd(std::shared_ptr<NativeAd> ad) {
    m_ad = std::move(ad);
}

} // namespace platform::services
