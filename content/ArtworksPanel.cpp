#include "content/ArtworksPanel.h"

#include "platform/graphics/Font.h"

namespace tintora {

namespace ui = platform::ui;

void ArtworksPanel::initialize() {
    setBackgroundColor(ui::Color(0.08, 0.08, 0.08, 1));
    colorCollectionView = ColorCollectionView::initWithFrame(ui::Rect(0, 0, 300, 36));
    colorCollectionView->setColorCollectionViewDelegate(std::static_pointer_cast<ColorCollectionViewDelegate>(
        std::static_pointer_cast<ArtworksPanel>(shared_from_this())));
    addSubview(colorCollectionView);
    labelOpacity = ui::Label::create("Opacity");
    labelOpacity->setTextColor(ui::Color::white(1, 0.8));
    labelOpacity->setFont(platform::graphics::Font::systemFont(13));
    addSubview(labelOpacity);
    sliderOpacity = ui::Slider::create();
    sliderOpacity->setMinimumValue(0.1);
    sliderOpacity->setMaximumValue(1);
    sliderOpacity->setValue(1);
    sliderOpacity->accessibilityIdentifier = "sliderStickerOpacity";
    std::weak_ptr<ArtworksPanel> weak = std::static_pointer_cast<ArtworksPanel>(shared_from_this());
    sliderOpacity->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock())
                if (auto d = self->m_delegate.lock())
                    d->artworksOpacityChangedWith(self->sliderOpacity->value());
        },
        ui::ControlEventValueChanged);
    addSubview(sliderOpacity);
    enableEditingTools(false);
    setNeedsLayout();
}

void ArtworksPanel::layoutSubviews() {
    if (!colorCollectionView) return;
    const double w = bounds().width();
    colorCollectionView->setFrame(ui::Rect(10, 10, std::max(1.0, w - 20), 36));
    colorCollectionView->adjustRequriedThings();
    labelOpacity->setFrame(ui::Rect(20, 58, 70, 31));
    sliderOpacity->setFrame(ui::Rect(90, 58, std::max(1.0, w - 110), 31));
}

void ArtworksPanel::enableEditingTools(bool enable) {
    m_toolsEnabled = enable;
    sliderOpacity->setAlpha(enable ? 1 : 0.3);
    sliderOpacity->userInteractionEnabled = enable;
    enableColorPalet(enable && m_paletEnabled);
    if (!enable) {
        colorCollectionView->setAlpha(0.3);
        colorCollectionView->userInteractionEnabled = false;
    }
}

void ArtworksPanel::setOpacitySliderValue(double value) {
    sliderOpacity->setValue(value);
}

void ArtworksPanel::setSelectedColorIndex(std::int64_t index) {
    colorCollectionView->selectItem(index);
}

void ArtworksPanel::enableColorPalet(bool enable) {
    m_paletEnabled = enable;
    colorCollectionView->setAlpha(enable ? 1 : 0.3);
    colorCollectionView->userInteractionEnabled = enable;
}

void ArtworksPanel::finishColorSelectionWithColorProperty(const std::shared_ptr<ColorProperty>& property) {
    if (auto d = m_delegate.lock()) d->artworksColorChangedWithColorProperty(property);
}

} // namespace tintora
