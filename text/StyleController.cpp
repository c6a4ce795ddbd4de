/*
 * Keeps the text items in a map keyed by their container's identifier and rebuilds an item's views
 * when its text or style changes. A build runs from layoutFor (text and style to layout) through
 * renderContent (layout to view) to wrap (view to container). A rebuilt item gets a new container
 * and with it a new key, so callers must go on with the returned model's identifier, not the one
 * they passed in. Geometry outlives the containers in the model: copyContainerState and
 * updateModelGeometry save it there, and adoptContainer puts it on the next container.
 */
#include "text/StyleController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/GeometryStrings.h"
#include "platform/ui/Screen.h"
#include "ui/ImageEffects.h"

#include <algorithm>
#include <cmath>

namespace tintora {

namespace ui = platform::ui;
namespace log = platform::foundation::log;
using platform::graphics::AffineTransform;
using platform::graphics::Color;
using platform::graphics::GeometryStrings;
using platform::graphics::Size;

namespace {

// A copy never takes the active role from the item the user is working on.
class KeepActiveContainer {
public:
    // Must be created before wrap is called, because a new container becomes the active one.
    KeepActiveContainer()
        : m_active(ResizeableContainerView::getActiveContainerView()),
          m_selected(m_active && m_active->isSelectedStyle) {}
    // Runs when the scope ends, after the copy is built. Deselecting covers a container that was
    // active but not selected; with no active container before, null is put back and nothing is
    // deselected.
    ~KeepActiveContainer() {
        ResizeableContainerView::setActiveContainerView(m_active);
        if (m_active && !m_selected) ResizeableContainerView::deselectAllContainerView();
    }

private:
    // Must stay declared before m_selected, whose initialiser reads it: members are initialised in
    // declaration order.
    std::shared_ptr<ResizeableContainerView> m_active;
    bool m_selected;
};

} // namespace

StyleController& StyleController::sharedInstance() {
    // Built on the first call; the constructor runs loadInitialOnce, so the data model and the
    // generators exist before a caller can reach them.
    static StyleController instance;
    return instance;
}

void StyleController::loadInitialOnce() {
    dataModel = std::make_shared<DataModel>();
    styleGeneratorManager = std::make_shared<StyleGeneratorManager>();
    viewStyleGenerator = std::make_shared<ViewStyleGenerator>();
    // Running this again forgets the items but leaves their containers in their superviews;
    // resetStyleContainer is the call that takes them out.
    m_models.clear();
    m_canvasSize = Size{320, 320};
    m_canvasMaskSize = Size{320, 320};
}

StylePropertyPtr StyleController::getStylePropertyOfIndex(std::int64_t index) const {
    if (!dataModel || index < 0 || index >= std::int64_t(dataModel->arrMuStyleProperties.size()))
        return nullptr;
    return dataModel->arrMuStyleProperties[std::size_t(index)];
}

Size StyleController::getMaxRenderSize() const {
    const double s = ui::Screen::main().scale();
    return Size{m_canvasMaskSize.width * s, m_canvasMaskSize.height * s};
}

// The inverse of the factor in getMaxRenderSize: at screen scale 2 a 320-point mask is rendered
// 640 wide, and a scale of 0.5 shows it at 320 again.
AffineTransform StyleController::getVisibleAffinity() const {
    const double s = ui::Screen::main().scale();
    return AffineTransform::scale(1 / s, 1 / s);
}

Color StyleController::patternColorNamed(const std::string& imageName) {
    if (imageName.empty()) return Color::black();
    auto image = ImageEffects::vrn_imageWithName(imageName, platform::foundation::Bundle::main());
    return image ? Color::pattern(image) : Color::black();
}

std::optional<std::int64_t> StyleController::getMaxValue(const std::vector<std::int64_t>& numbers) {
    // For an empty range max_element returns end(), which must not be dereferenced.
    if (numbers.empty()) return std::nullopt;
    return *std::max_element(numbers.begin(), numbers.end());
}

StyleDetailInfoPtr StyleController::layoutFor(const StyleInfoModel& model, std::int64_t styleIndex) const {
    // An index the font list no longer has (a stored item, a shorter list) uses the first
    // style rather than losing the text.
    auto style = getStylePropertyOfIndex(styleIndex);
    if (!style) style = getStylePropertyOfIndex(0);
    // With an empty font list both lookups fail, and the generator is handed a null style.
    return styleGeneratorManager->generateStyleForText(model.strText, model.autoLineBreak,
                                                       model.textAlignment, style.get());
}

// Gives an empty zero-sized view when the generator yields nothing, so callers can set a transform
// or wrap the result without a null check.
ui::ViewPtr StyleController::renderContent(const StyleInfoModel& model, Size mask, bool exactSize) {
    auto items = viewStyleGenerator->generateViewFromStyleDetailsInfo(
        model.styleDetailInfo, false, mask, model.color, model.colorInverse, exactSize);
    if (items && items->viewContainer) return items->viewContainer;
    return StyleTextView::initWithFrame(ui::Rect(0, 0, 0, 0));
}

std::shared_ptr<StyleContainerView> StyleController::wrap(const ui::ViewPtr& content) {
    return ResizeableContainerView::initWithContentView<StyleContainerView>(content);
}

void StyleController::copyContainerState(StyleInfoModel& model, const ResizeableContainerView& c) {
    model.currentTransform = c.transform();
    model.currentCenter = c.center();
    // Unlike updateModelGeometry, this also takes over the identifier, which is the key in
    // m_models. Use it only for an item that is not registered yet; otherwise the key and the
    // model would disagree.
    model.uniqueIdentifier = c.uniqueIdenfier;
    model.flTotalRotation = c.flTotalRotation;
    model.flCurrentRotation = c.flCurrentRotation;
    model.arg = c.arg;
    model.scale = c.scale;
    model.initialPoint = c.initialPoint;
    model.initialArg = c.initialArg;
    model.initialScale = c.initialScale;
    model.flMinimumScale = c.flMinimumScale;
    model.isSelectedStyle = c.isSelectedStyle;
}

StyleInfoModelPtr StyleController::createNewDefaultStyleText() {
    auto model = std::make_shared<StyleInfoModel>();
    model->strText = kDefaultText;
    model->autoLineBreak = true;
    model->textAlignment = 1;
    model->color = Color::black();
    model->colorInverse = Color::white();
    model->opacity = 1;
    model->styleIndex = 0;
    model->colorIndex = 0;
    // layoutFor reads the text, line breaking and alignment from the model, so those fields must
    // be set by now.
    model->styleDetailInfo = layoutFor(*model, 0);
    auto content = renderContent(*model, getMaxRenderSize(), false);
    content->setTransform(getVisibleAffinity());
    auto container = wrap(content);
    container->setCenter({m_canvasSize.width / 2, m_canvasSize.height / 2});
    model->viewStyleContainer = container;
    // Copied after the container is centred, so the saved centre is the canvas middle, (160, 160)
    // on a 320 by 320 canvas.
    copyContainerState(*model, *container);
    return model;
}

StyleInfoModelPtr
StyleController::addNewButtonPressed(const std::shared_ptr<ResizeableContainerView>& active) {
    // With items on the canvas but none chosen there is nothing to add to; a chosen text item
    // that still reads the default text must be changed before another one is added.
    if (!active) {
        if (!m_models.empty()) return nullptr;
    } else if (auto text = std::dynamic_pointer_cast<StyleContainerView>(active); text && !m_models.empty()) {
        // An active container that is not a text item skips this test, and one whose identifier is
        // not in the store yields a null model, which does not count as default. In both cases a
        // new item is made.
        if (isDefaultStyleInfoModel(findStyleInfoModelByID(text->uniqueIdenfier))) return nullptr;
    }
    auto model = createNewDefaultStyleText();
    m_models[model->uniqueIdentifier] = model;
    return model;
}

// Expects the new container to be wrapped already and the model to hold the geometry to restore.
// The old container is not taken off its superview here.
void StyleController::adoptContainer(const StyleInfoModelPtr& model, std::int64_t oldIdentifier,
                                     const std::shared_ptr<StyleContainerView>& container) {
    // The old key goes only if it still leads to this very model, so another item stored under
    // that number is kept.
    if (auto it = m_models.find(oldIdentifier); it != m_models.end() && it->second == model)
        m_models.erase(it);
    model->viewStyleContainer = container;
    model->uniqueIdentifier = container->uniqueIdenfier;
    m_models[model->uniqueIdentifier] = model;
    container->flTotalRotation = model->flTotalRotation;
    container->flCurrentRotation = model->flCurrentRotation;
    container->scale = model->scale;
    container->arg = model->arg;
    container->setTransform(model->currentTransform);
    container->setCenter(model->currentCenter);
    container->isSelectedStyle = model->isSelectedStyle;
    // The saved scale is raised to the new container's minimum if needed: 0.3 against a minimum of
    // 0.5 becomes 0.5. The scale and minimum are then read back, so the model matches its
    // container.
    container->setScaleOfContent(std::max(model->scale, container->flMinimumScale));
    model->scale = container->scale;
    model->flMinimumScale = container->flMinimumScale;
}

StyleInfoModelPtr StyleController::updateStyleContainerViewBy(std::int64_t identifier,
                                                              const std::string& text, bool autoLineBreak,
                                                              std::int64_t alignment) {
    auto model = findStyleInfoModelByID(identifier);
    if (!model) return nullptr;
    // Compared before the fields are overwritten. If nothing differs the stored layout is kept and
    // only rendered again, which still picks up a changed colour because renderContent reads it
    // from the model.
    const bool changed =
        text != model->strText || autoLineBreak != model->autoLineBreak || alignment != model->textAlignment;
    model->strText = text;
    model->autoLineBreak = autoLineBreak;
    if (changed || !model->styleDetailInfo) {
        model->textAlignment = alignment;
        model->styleDetailInfo = layoutFor(*model, model->styleIndex);
    }
    auto container = wrap(renderContent(*model, getMaxRenderSize(), false));
    model->textAlignment = alignment;
    adoptContainer(model, identifier, container);
    return model;
}

StyleInfoModelPtr StyleController::updateStyleContainerViewBy(std::int64_t identifier,
                                                              std::int64_t styleIndex,
                                                              bool requireNewVariation) {
    auto model = findStyleInfoModelByID(identifier);
    if (!model) return nullptr;
    // The item's saved place, turn and scale (kept current by its container's delegate) go
    // onto the new container; the old container may be a freshly restored one that never
    // had them.
    auto old = model->viewStyleContainer;
    model->styleIndex = styleIndex;
    // Without a request for a new variation an existing layout is kept, and the new style index is
    // only recorded in the model.
    if (!model->styleDetailInfo || requireNewVariation)
        model->styleDetailInfo = layoutFor(*model, styleIndex);
    auto content = renderContent(*model, getMaxRenderSize(), false);
    // Carries over the old content's own transform; with no earlier content it starts from the
    // pixel-to-point scale.
    content->setTransform(old && old->contentView ? old->contentView->transform() : getVisibleAffinity());
    auto container = wrap(content);
    container->setCenter(model->currentCenter);
    adoptContainer(model, identifier, container);
    return model;
}

StyleInfoModelPtr StyleController::createStyleTextFromStyleInfo(const StyleInfoModelPtr& model) {
    if (!model) return nullptr;
    model->color = patternColorNamed(model->strColorName);
    model->colorInverse = Color::white();
    // A stored layout is reused as it is, so the text comes back with the arrangement it was saved
    // with.
    if (!model->styleDetailInfo) model->styleDetailInfo = layoutFor(*model, model->styleIndex);
    auto content = renderContent(*model, getMaxRenderSize(), false);
    content->setTransform(getVisibleAffinity());
    auto container = wrap(content);
    content->setAlpha(model->opacity);
    model->viewStyleContainer = container;
    // Only the identifier is taken from the container. The saved transform and centre stay in the
    // model and are not applied to the container here.
    model->uniqueIdentifier = container->uniqueIdenfier;
    return model;
}

void StyleController::styleFromAppLastState(const StyleInfoModelPtr& model) {
    if (!createStyleTextFromStyleInfo(model)) return;
    // Creation has just replaced the stored identifier with the new container's, so the item is
    // registered under the new one.
    m_models[model->uniqueIdentifier] = model;
}

StyleInfoModelPtr StyleController::createFromExistingModel(const StyleInfoModelPtr& model, Size targetSize) {
    if (!model) {
        log::info("Style info model is nil");
        return nullptr;
    }
    // Declared ahead of wrap so that its destructor runs after the new container has become active
    // and hands the role back.
    KeepActiveContainer keep;
    auto copy = std::make_shared<StyleInfoModel>();
    copy->viewStyleContainer = wrap(renderContent(*model, targetSize, true));
    return copy;
}

platform::ui::ViewPtr StyleController::createOutputContent(const StyleInfoModelPtr& model, Size targetSize) {
    if (!model) {
        log::info("Style info model is nil");
        return nullptr;
    }
    // No container is wrapped here, so the active one is not disturbed and no KeepActiveContainer
    // is needed.
    return renderContent(*model, targetSize, true);
}

StyleInfoModelPtr StyleController::createFromExistingModelWithCanvasSize(const StyleInfoModelPtr& model,
                                                                         Size canvasSize) {
    if (!model) {
        log::info("Style info model is nil");
        return nullptr;
    }
    KeepActiveContainer keep;
    auto copy = std::make_shared<StyleInfoModel>();
    // Unlike createFromExistingModel, this passes false for exactSize, so the layout is fitted
    // rather than stretched to the size given.
    copy->viewStyleContainer = wrap(renderContent(*model, canvasSize, false));
    return copy;
}

StyleInfoModelPtr StyleController::findStyleInfoModelByID(std::int64_t identifier) const {
    auto it = m_models.find(identifier);
    return it == m_models.end() ? nullptr : it->second;
}

void StyleController::removeStyleInfoModel(const StyleInfoModelPtr& model) {
    if (model) removeStyleInfoModel(model->uniqueIdentifier);
}

void StyleController::removeStyleInfoModel(std::int64_t identifier) {
    // An unknown identifier is ignored. The item's container stays in its superview, so the view
    // has to be removed separately.
    m_models.erase(identifier);
}

void StyleController::resetStyleContainer() {
    // The views are detached before the map is cleared, as the map is what leads to them.
    for (auto& [id, model] : m_models)
        if (model->viewStyleContainer) model->viewStyleContainer->removeFromSuperview();
    m_models.clear();
}

StyleInfoModelPtr StyleController::getSelectedModel() const {
    auto active =
        std::dynamic_pointer_cast<StyleContainerView>(ResizeableContainerView::getActiveContainerView());
    // Null when nothing is active, when the active container is not a text one, or when its item
    // is not registered.
    return active ? findStyleInfoModelByID(active->uniqueIdenfier) : nullptr;
}

std::vector<StyleInfoModelPtr> StyleController::allModels() const {
    std::vector<StyleInfoModelPtr> out;
    // The map is ordered by key, so items come out by ascending identifier. The result is a
    // separate vector, so a caller may add or remove items while walking it.
    for (const auto& [id, model] : m_models)
        out.push_back(model);
    return out;
}

StyleInfoModelPtr StyleController::nextAvailableStyleInfoModelFrom(std::int64_t identifier) const {
    // Steps down one number at a time, since removals and rebuilds leave holes: with items 1, 4
    // and 7, starting from 7 tries 6 and 5 and returns 4. Identifiers below 1 are not tried.
    for (std::int64_t i = identifier - 1; i >= 1; --i)
        if (auto m = findStyleInfoModelByID(i)) return m;
    return nullptr;
}

StyleInfoModelPtr StyleController::nextAvailableStyleInfoModelFrom(std::int64_t identifier,
                                                                   std::int64_t ignore) const {
    // The item being removed is still registered while the next one is chosen: pass over it.
    for (std::int64_t i = identifier - 1; i >= 1; --i) {
        if (i == ignore) continue;
        if (auto m = findStyleInfoModelByID(i)) return m;
    }
    return nullptr;
}

// Newest means the highest identifier, so a rebuilt item counts as new. With items 2, 5 and 9,
// removing 9 gives 5, while removing 5, or passing 0, gives 9. An empty store, or one holding only
// the item being removed, gives null.
StyleInfoModelPtr StyleController::nextPossibleStyleInfoModel(std::int64_t removed) const {
    std::vector<std::int64_t> ids;
    for (const auto& [id, model] : m_models)
        ids.push_back(id);
    const std::int64_t newest = getMaxValue(ids).value_or(0);
    if (removed == newest) return nextAvailableStyleInfoModelFrom(removed, removed);
    return findStyleInfoModelByID(newest);
}

void StyleController::updateModelGeometry(StyleInfoModel& model) {
    // A model without a container keeps the geometry it has.
    if (auto c = model.viewStyleContainer) updateModelGeometry(model, *c);
}

// Leaves uniqueIdentifier alone, so a registered model can be updated after each gesture and still
// be found under its key.
void StyleController::updateModelGeometry(StyleInfoModel& model, const ResizeableContainerView& c) {
    model.initialPoint = c.initialPoint;
    model.initialArg = c.initialArg;
    model.initialScale = c.initialScale;
    model.flMinimumScale = c.flMinimumScale;
    model.isSelectedStyle = c.isSelectedStyle;
    model.currentTransform = c.transform();
    model.currentCenter = c.center();
    model.arg = c.arg;
    model.scale = c.scale;
    model.flCurrentRotation = c.flCurrentRotation;
    model.flTotalRotation = c.flTotalRotation;
}

} // namespace tintora
