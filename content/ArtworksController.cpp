/*
 * Creates stickers, stores them under their container's identifier and tells which was placed
 * last. Each add method builds the container first and ends in registerModel, because the key
 * comes from the container. m_models and m_placedOrder hold the same keys and have to be changed
 * together. The canvas and mask sizes must be set before a new sticker is added: its size and
 * centre are worked out from them once and not updated later.
 */
#include "content/ArtworksController.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/DeviceProfile.h"

namespace tintora {

using platform::graphics::Size;

ArtworksController& ArtworksController::sharedInstance() {
    static ArtworksController instance;
    return instance;
}

// Fits the image into the limit box with its proportions kept, enlarging small images too. For a
// 300 x 400 mask off a pad the box is 150 x 200: a 200 x 100 image becomes 150 x 75, and a 100 x
// 200 image becomes 100 x 200.
Size ArtworksController::newArtworkSize(Size image, Size mask, bool pad) {
    const double limitW = pad ? mask.width / 3 : mask.width / 2;
    const double limitH = mask.height / 2;
    const double w = image.width, h = image.height;
    // An image without area has no proportions and would divide by zero, so it gets the whole box.
    if (w <= 0 || h <= 0) return Size{limitW, limitH};
    // Width leads for landscape and square images, and for portrait ones too wide at full height:
    // 90 x 100 in a 50 x 200 box would need a width of 180, so it becomes 50 x 55.6.
    if (w >= h || limitH * w / h > limitW) {
        Size s{limitW, limitW * h / w};
        // A wide image can still be too tall for a low box: 100 x 100 in 200 x 50 first gives 200
        // x 200, then 50 x 50.
        if (s.height > limitH) s = Size{limitH * w / h, limitH};
        return s;
    }
    return Size{limitH * w / h, limitH};
}

void ArtworksController::registerModel(const ArtworkModelPtr& model) {
    // The model must already have its container, which is dereferenced unchecked.
    const auto id = model->artworksContainerView->uniqueIdenfier;
    model->uniqueIdentifier = id;
    m_models[id] = model;
    // Counting starts at 1, which leaves 0 free to mean "none found" in findAvailableArtworkModel.
    m_placedOrder[id] = ++m_nextOrder;
}

ArtworkModelPtr ArtworksController::addNewArtworkWithImage(const platform::graphics::ImagePtr& image,
                                                           bool isColorable) {
    if (!image) return nullptr;
    const bool pad = platform::ui::DeviceProfile::current().idiom == platform::ui::UserInterfaceIdiom::Pad;
    auto container = ArtworksContainerView::initWithStickerImage(
        image, newArtworkSize(image->size(), m_canvasMaskSize, pad), isColorable);
    container->setCenter({m_canvasSize.width / 2, m_canvasSize.height / 2});
    auto model = std::make_shared<ArtworkModel>();
    model->imgArtwork = image;
    model->isColorable = isColorable;
    model->colorSelected = platform::graphics::Color::white();
    model->colorSelectedIndex = 1;
    model->flOpacity = 1;
    model->artworksContainerView = container;
    registerModel(model);
    return model;
}

void ArtworksController::addArtWorkModelFromPrevState(const ArtworkModelPtr& model) {
    if (!model) return;
    // Only image, content size and colourable flag reach the new container. The model's frame,
    // transform, opacity and colour are not applied here.
    model->artworksContainerView = ArtworksContainerView::initWithStickerImage(
        model->imgArtwork, model->sizeContentView, model->isColorable);
    registerModel(model);
}

ArtworkModelPtr ArtworksController::addNewArtworkWithArtworksName(const std::string& name,
                                                                  const std::string& exportName) {
    const std::string path = platform::foundation::Bundle::main().pathForResource(exportName, "");
    auto image = path.empty() ? nullptr : platform::graphics::ImageCodec::decodeFile(path, 1.0).image;
    const bool pad = platform::ui::DeviceProfile::current().idiom == platform::ui::UserInterfaceIdiom::Pad;
    const Size size = image ? newArtworkSize(image->size(), m_canvasMaskSize, pad) : Size{};
    auto container = ArtworksContainerView::initWithStickerImage(image, size, true);
    container->setCenter({m_canvasSize.width / 2, m_canvasSize.height / 2});
    auto model = std::make_shared<ArtworkModel>();
    model->strImageName = name;
    model->strExportImageName = exportName;
    model->colorSelected = platform::graphics::Color::white();
    model->colorSelectedIndex = 1;
    model->flOpacity = 1;
    model->artworksContainerView = container;
    registerModel(model);
    return model;
}

ArtworkModelPtr ArtworksController::findArtworkModelByID(std::int64_t identifier) const {
    auto it = m_models.find(identifier);
    return it == m_models.end() ? nullptr : it->second;
}

void ArtworksController::removeArtworksModelById(std::int64_t identifier) {
    auto it = m_models.find(identifier);
    if (it == m_models.end()) return;
    // The view leaves the canvas while the model is still in the map; erasing the entry may
    // release both.
    if (it->second->artworksContainerView) it->second->artworksContainerView->removeFromSuperview();
    m_models.erase(it);
    // A leftover entry could win the search for the latest sticker and then lead to no model.
    m_placedOrder.erase(identifier);
}

void ArtworksController::removeAllArtworksModel() {
    for (auto& [id, model] : m_models)
        if (model->artworksContainerView) model->artworksContainerView->removeFromSuperview();
    m_models.clear();
    m_placedOrder.clear();
}

ArtworkModelPtr ArtworksController::findAvailableArtworkModel() const {
    std::int64_t best = 0;
    std::uint64_t bestOrder = 0;
    // The map is sorted by identifier, not by placement, so all entries are compared. With orders
    // {7: 3, 9: 1, 12: 2} the result is sticker 7, and once that is removed, 12.
    for (const auto& [id, order] : m_placedOrder)
        if (order > bestOrder) {
            bestOrder = order;
            best = id;
        }
    return bestOrder ? findArtworkModelByID(best) : nullptr;
}

} // namespace tintora
