#include "text/StyleController.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/GeometryStrings.h"

#include <algorithm>
#include <cmath>

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Font;
using platform::graphics::GeometryStrings;
using platform::graphics::Size;

namespace {

constexpr double kStyleReferenceFontSize = 40;

std::shared_ptr<ui::Label> makeStyleLabel(const StyleInfoModel& model, Size contentSize) {
    auto label = ui::Label::create(model.strText, ui::Rect(0, 0, contentSize.width, contentSize.height));
    const Size natural = StyleController::naturalSize(model);
    const double fontSize = natural.width > 0 ? kStyleReferenceFontSize * contentSize.width / natural.width
                                              : kStyleReferenceFontSize;
    label->setFont(Font::named(StyleController::kFontName, std::max(1.0, fontSize)));
    label->setNumberOfLines(0);
    label->setTextColor(model.color);
    label->setTextAlignment(model.textAlignment == 0   ? ui::TextAlignment::Left
                            : model.textAlignment == 2 ? ui::TextAlignment::Right
                                                       : ui::TextAlignment::Center);
    label->accessibilityIdentifier = "StyleLabel";
    return label;
}

} // namespace

StyleController& StyleController::sharedInstance() {
    static StyleController instance;
    return instance;
}

Size StyleController::naturalSize(const StyleInfoModel& model) {
    auto label = ui::Label::create(model.strText);
    label->setFont(Font::named(kFontName, kStyleReferenceFontSize));
    label->setNumberOfLines(0);
    Size s = label->sizeThatFits(Size{1e6, 1e6});
    return Size{std::ceil(std::max(1.0, s.width)), std::ceil(std::max(1.0, s.height))};
}

Size StyleController::defaultContentSize(const StyleInfoModel& model, Size canvas) {
    const Size natural = naturalSize(model);
    const double width = std::min(natural.width, std::max(1.0, canvas.width * 0.8));
    return Size{width, natural.height * width / natural.width};
}

std::shared_ptr<StyleContainerView> StyleController::buildContainer(const StyleInfoModelPtr& model,
                                                                    Size contentSize) {
    auto label = makeStyleLabel(*model, contentSize);
    auto container = ResizeableContainerView::initWithContentView<StyleContainerView>(label);
    container->contentView->setAlpha(model->opacity);
    auto previous = model->viewStyleContainer;
    if (previous) {
        container->setCenter(previous->center());
        container->flCurrentRotation = previous->flCurrentRotation;
        container->setTransform(previous->transform());
    } else {
        container->setCenter(model->currentCenter);
        container->flCurrentRotation = model->currentTransform.rotationAngle();
        container->setTransform(ui::AffineTransform::rotation(container->flCurrentRotation));
    }
    model->viewStyleContainer = container;
    model->uniqueIdentifier = container->uniqueIdenfier;
    return container;
}

StyleInfoModelPtr
StyleController::addNewButtonPressed(const std::shared_ptr<ResizeableContainerView>& active) {
    if (auto text = std::dynamic_pointer_cast<StyleContainerView>(active)) {
        auto model = findStyleInfoModelByID(text->uniqueIdenfier);
        if (model && model->strText == kDefaultText) return nullptr;
    } else if (!active && !m_models.empty()) {
        return nullptr;
    }
    auto model = std::make_shared<StyleInfoModel>();
    model->strText = kDefaultText;
    model->styleIndex = 0;
    model->colorIndex = 1;
    model->textAlignment = 1;
    model->opacity = 1;
    model->styleDetailInfo = std::make_shared<StyleDetailInfo>();
    auto line = std::make_shared<LabelDetailInfo>();
    line->strFontName = platform::foundation::Value(std::string(kFontName));
    model->styleDetailInfo->arrMuLabelDetailInfo.push_back(line);
    model->currentCenter = {m_canvasSize.width / 2, m_canvasSize.height / 2};
    buildContainer(model, defaultContentSize(*model, m_canvasMaskSize));
    updateModelGeometry(*model);
    m_models[model->uniqueIdentifier] = model;
    m_lastAdded = model->uniqueIdentifier;
    return model;
}

StyleInfoModelPtr StyleController::getSelectedModel() const {
    auto active =
        std::dynamic_pointer_cast<StyleContainerView>(ResizeableContainerView::getActiveContainerView());
    return active ? findStyleInfoModelByID(active->uniqueIdenfier) : nullptr;
}

StyleInfoModelPtr StyleController::findStyleInfoModelByID(std::int64_t identifier) const {
    auto it = m_models.find(identifier);
    return it == m_models.end() ? nullptr : it->second;
}

StyleInfoModelPtr StyleController::nextPossibleStyleInfoModel(std::int64_t) const {
    if (m_models.empty()) return nullptr;
    if (auto last = findStyleInfoModelByID(m_lastAdded)) return last;
    return m_models.rbegin()->second;
}

StyleInfoModelPtr StyleController::rebuild(std::int64_t identifier) {
    auto model = findStyleInfoModelByID(identifier);
    if (!model) return nullptr;
    auto old = model->viewStyleContainer;
    // The new text gets its default size; the item keeps its place, turn and pinch scale.
    const double scale = old ? old->scale : 1.0;
    const Size content = defaultContentSize(*model, m_canvasMaskSize);
    buildContainer(model, content);
    auto container = model->viewStyleContainer;
    if (old && scale != 1.0) container->setScaleOfContent(scale);
    m_models.erase(identifier);
    m_models[model->uniqueIdentifier] = model;
    if (m_lastAdded == identifier) m_lastAdded = model->uniqueIdentifier;
    if (old && ResizeableContainerView::getActiveContainerView() == old)
        ResizeableContainerView::setActiveContainerView(container);
    updateModelGeometry(*model);
    return model;
}

StyleInfoModelPtr StyleController::updateStyleContainerViewBy(std::int64_t identifier,
                                                              std::int64_t styleIndex, bool) {
    auto model = findStyleInfoModelByID(identifier);
    if (!model) return nullptr;
    model->styleIndex = std::clamp<std::int64_t>(styleIndex, 0, kNumberOfStyles - 1);
    return rebuild(identifier);
}

StyleInfoModelPtr StyleController::updateStyleContainerViewBy(std::int64_t identifier,
                                                              const std::string& text, bool autoLineBreak,
                                                              std::int64_t alignment) {
    auto model = findStyleInfoModelByID(identifier);
    if (!model) return nullptr;
    model->strText = text;
    model->autoLineBreak = autoLineBreak;
    model->textAlignment = alignment;
    return rebuild(identifier);
}

void StyleController::styleFromAppLastState(const StyleInfoModelPtr& model) {
    if (!model) return;
    model->viewStyleContainer.reset();
    Size content = defaultContentSize(*model, m_canvasMaskSize);
    if (model->styleDetailInfo && !model->styleDetailInfo->strFrame.empty()) {
        auto r = GeometryStrings::rectFrom(model->styleDetailInfo->strFrame);
        if (r.width() > 0 && r.height() > 0) content = r.size;
    }
    buildContainer(model, content);
    if (model->scale > 0 && model->scale != 1.0) model->viewStyleContainer->setScaleOfContent(model->scale);
    m_models[model->uniqueIdentifier] = model;
    m_lastAdded = model->uniqueIdentifier;
}

StyleInfoModelPtr StyleController::createFromExistingModel(const StyleInfoModelPtr& model, Size targetSize) {
    if (!model) return nullptr;
    auto copy = std::make_shared<StyleInfoModel>(*model);
    copy->viewStyleContainer.reset();
    copy->currentCenter = {targetSize.width / 2, targetSize.height / 2};
    copy->currentTransform = {};
    auto label = makeStyleLabel(*copy, targetSize);
    // A render copy never takes the active role from the item on the canvas.
    auto previous = ResizeableContainerView::getActiveContainerView();
    const bool wasSelected = previous && previous->isSelectedStyle;
    auto container = ResizeableContainerView::initWithContentView<StyleContainerView>(label);
    ResizeableContainerView::setActiveContainerView(previous);
    if (previous && !wasSelected) ResizeableContainerView::deselectAllContainerView();
    copy->viewStyleContainer = container;
    copy->uniqueIdentifier = container->uniqueIdenfier;
    return copy;
}

void StyleController::removeStyleInfoModel(std::int64_t identifier) {
    m_models.erase(identifier);
}

void StyleController::updateModelGeometry(StyleInfoModel& model) {
    auto c = model.viewStyleContainer;
    if (!c) return;
    model.currentCenter = c->center();
    model.currentTransform = c->transform();
    model.flCurrentRotation = c->flCurrentRotation;
    model.scale = c->scale;
    if (!model.styleDetailInfo) model.styleDetailInfo = std::make_shared<StyleDetailInfo>();
    model.styleDetailInfo->strFrame = GeometryStrings::fromRect(c->contentView->bounds());
}

void StyleController::resetStyleContainer() {
    for (auto& [id, model] : m_models)
        if (model->viewStyleContainer) {
            model->viewStyleContainer->removeFromSuperview();
            model->viewStyleContainer.reset();
        }
    m_models.clear();
    m_lastAdded = 0;
}

} // namespace tintora
