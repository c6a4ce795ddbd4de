#include "photoeditor/CropViewController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "routing/RoutingInfo.h"

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::ImagePtr;

void CropViewController::setMedia(const ImagePtr& image) {
    m_media = image;
    if (m_imageView) m_imageView->setImage(image);
}

std::shared_ptr<ui::Button> CropViewController::makeButton(const std::string& title,
                                                           const std::string& action,
                                                           void (CropViewController::*handler)()) {
    auto b = ui::Button::create();
    b->setTitle(title);
    b->accessibilityIdentifier = action;
    std::weak_ptr<ui::ViewController> weakSelf = shared_from_this();
    b->addTarget(
        [weakSelf, handler](ui::Control&) {
            if (auto self = std::dynamic_pointer_cast<CropViewController>(weakSelf.lock()))
                ((*self).*handler)();
        },
        ui::ControlEventTouchUpInside);
    view()->addSubview(b);
    return b;
}

void CropViewController::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(platform::graphics::Color::black());
    m_imageView = ui::make<ui::ImageView>();
    m_imageView->contentMode = ui::ContentMode::ScaleAspectFit;
    m_imageView->setImage(m_media);
    root->addSubview(m_imageView);
    m_backButton = makeButton("Back", "btnBackPressed", &CropViewController::btnBackPressed);
    m_skipButton = makeButton("Skip", "btnSkipPressed", &CropViewController::btnSkipPressed);
    m_doneButton = makeButton("Done", "btnDonePressed", &CropViewController::btnDonePressed);
}

void CropViewController::viewDidLayoutSubviews() {
    auto b = view()->bounds();
    auto insets = safeAreaInsets();
    const double top = insets.top + 4, barH = 36;
    m_backButton->setFrame({{12, top}, {64, barH}});
    m_skipButton->setFrame({{b.size.width - 152, top}, {64, barH}});
    m_doneButton->setFrame({{b.size.width - 76, top}, {64, barH}});
    m_imageView->setFrame(
        {{0, top + barH + 8}, {b.size.width, b.size.height - top - barH - 8 - insets.bottom}});
}

ImagePtr CropViewController::croppedImage() const {
    return m_media;
}

void CropViewController::btnSkipPressed() {
    passOn(m_media);
}

void CropViewController::btnDonePressed() {
    passOn(croppedImage());
}

void CropViewController::btnBackPressed() {
    if (auto nav = navigationController()) nav->popViewController(true);
}

void CropViewController::passOn(const ImagePtr& image) {
    if (!m_router) {
        platform::foundation::log::warning("CropViewController: no router to hand the photo to");
        return;
    }
    // No "replaceNumber": the editor replaces this screen.
    m_router->routingViewController(shared_from_this(), RoutingInfo::withMedia(image));
}

} // namespace tintora
