#include "content/ArtworksController.h"

#include <algorithm>

namespace tintora {

using platform::graphics::Size;

ArtworksController& ArtworksController::sharedInstance() {
    static ArtworksController instance;
    return instance;
}

Size ArtworksController::newArtworkSize(const platform::graphics::ImagePtr& image, Size mask) {
    const double side = std::max(1.0, std::min(mask.width, mask.height) * kNewArtworkShare);
    if (!image) return Size{side, side};
    const Size s = image->size();
    if (s.width <= 0 || s.height <= 0) return Size{side, side};
    return s.width >= s.height ? Size{side, side * s.height / s.width}
                               : Size{side * s.width / s.height, side};
}

ArtworkModelPtr ArtworksController::addNewArtworkWithImage(const platform::graphics::ImagePtr& image,
                                                           bool isColorable) {
    if (!image) return nullptr;
    auto model = std::make_shared<ArtworkModel>();
    model->imgArtwork = image;
    model->isColorable = isColorable;
    model->colorSelected = platform::graphics::Color::white();
    model->colorSelectedIndex = 1;
    model->flOpacity = 1;
    auto container =
        ArtworksContainerView::create(image, newArtworkSize(image, m_canvasMaskSize), isColorable);
    container->setCenter({m_canvasSize.width / 2, m_canvasSize.height / 2});
    model->artworksContainerView = container;
    model->sizeContentView = container->contentViewSize();
    m_models[container->uniqueIdenfier] = model;
    return model;
}

void ArtworksController::addArtWorkModelFromPrevState(const ArtworkModelPtr& model) {
    if (!model) return;
    Size content = model->sizeContentView;
    if (content.width <= 0 || content.height <= 0)
        content = newArtworkSize(model->imgArtwork, m_canvasMaskSize);
    auto container = ArtworksContainerView::create(model->imgArtwork, content, model->isColorable);
    model->artworksContainerView = container;
    m_models[container->uniqueIdenfier] = model;
}

ArtworkModelPtr ArtworksController::findArtworkModelByID(std::int64_t identifier) const {
    auto it = m_models.find(identifier);
    return it == m_models.end() ? nullptr : it->second;
}

void ArtworksController::removeArtworkModel(std::int64_t identifier) {
    m_models.erase(identifier);
}

void ArtworksController::removeAllArtworksModel() {
    for (auto& [id, model] : m_models)
        if (model->artworksContainerView) model->artworksContainerView->removeFromSuperview();
    m_models.clear();
}

} // namespace tintora
