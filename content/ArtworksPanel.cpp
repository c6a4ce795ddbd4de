/*
 * Shows a colour strip and an opacity slider and passes the user's choices to a delegate that the
 * panel holds weakly. initialize creates the subviews that the setters and the layout work on, so
 * it has to run before them. Slider changes come in through the target added there and leave by
 * opacityValueChanged, while colour choices come in through finishColorSelectionWithColorProperty.
 */
#include "content/ArtworksPanel.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "ui/ImageEffects.h"

namespace tintora {

namespace ui = platform::ui;

ArtworksPanel::~ArtworksPanel() {
    platform::foundation::log::debug("ArtworksPanel dealloc");
}

void ArtworksPanel::initialize() {
    setBackgroundColor(ui::Color(0.08, 0.08, 0.08, 1));
    // shared_from_this needs a shared_ptr that already owns the panel, so this set-up cannot move
    // into a constructor.
    auto self = std::static_pointer_cast<ArtworksPanel>(shared_from_this());
    viewColorCollection = VRColorCollectionView::initWithFrame(ui::Rect(0, 0, 300, 36));
    viewColorCollection->accessibilityIdentifier = "viewColorCollection";
    viewColorCollection->setColorCollectionViewDelegate(
        std::static_pointer_cast<ColorCollectionViewDelegate>(self));
    addSubview(viewColorCollection);
    lblTitle = ui::Label::create("Colour");
    lblTitle->setTextColor(ui::Color::white(1, 0.6));
    lblTitle->setFont(platform::graphics::Font::systemFont(13, platform::graphics::FontWeight::Medium));
    lblTitle->accessibilityIdentifier = "lblTitle";
    addSubview(lblTitle);
    lblOpacity = ui::Label::create("Opacity");
    lblOpacity->setTextColor(ui::Color::white(1, 0.8));
    lblOpacity->setFont(platform::graphics::Font::systemFont(13));
    addSubview(lblOpacity);
    sldrOpacity = VRNSlider::create();
    sldrOpacity->setMinimumValue(0);
    sldrOpacity->setMaximumValue(1);
    sldrOpacity->setValue(1);
    sldrOpacity->accessibilityIdentifier = "sldrOpacity";
    if (auto thumb = ImageEffects::vrn_imageWithName(kThumbImageName, platform::foundation::Bundle::main())) {
        sldrOpacity->setThumbImage(thumb, ui::ControlStateNormal);
        sldrOpacity->setThumbImage(thumb, ui::ControlStateHighlighted);
    }
    // The panel owns the slider, so a strong pointer in the slider's handler would form a cycle
    // that keeps both alive.
    std::weak_ptr<ArtworksPanel> weak = self;
    sldrOpacity->addTarget(
        [weak](ui::Control&) {
            if (auto s = weak.lock()) s->opacityValueChanged();
        },
        ui::ControlEventValueChanged);
    addSubview(sldrOpacity);
    // The panel starts disabled and dimmed. The call comes last because it uses the strip, the
    // slider and the opacity label.
    enableEditingTools(false);
    setNeedsLayout();
}

void ArtworksPanel::layoutSubviews() {
    if (!viewColorCollection) return;
    const double w = bounds().width();
    lblTitle->setFrame(ui::Rect(20, 4, w - 40, 16));
    viewColorCollection->setFrame(ui::Rect(10, 22, std::max(1.0, w - 20), 40));
    viewColorCollection->adjustRequriedThings();
    lblOpacity->setFrame(ui::Rect(20, 70, 70, 31));
    // The slider starts at 90 and leaves 20 free on the right, hence w - 110: a width of 320 gives
    // 210. The floor of 1 keeps the width positive while the bounds are still empty.
    sldrOpacity->setFrame(ui::Rect(90, 70, std::max(1.0, w - 110), 31));
}

void ArtworksPanel::opacityValueChanged() {
    if (auto d = m_delegate.lock()) d->artworksOpacityChangedWith(sldrOpacity->value());
}

void ArtworksPanel::enableEditingTools(bool enable) {
    m_toolsEnabled = enable;
    const double alpha = enable ? 1.0 : 0.3;
    viewColorCollection->userInteractionEnabled = enable;
    sldrOpacity->userInteractionEnabled = enable;
    viewColorCollection->setAlpha(alpha);
    sldrOpacity->setAlpha(alpha);
    lblOpacity->setAlpha(alpha);
}

void ArtworksPanel::setOpacitySliderValue(double value) {
    sldrOpacity->setValue(value);
}

void ArtworksPanel::setSelectedColorIndex(std::int64_t index) {
    viewColorCollection->selectItem(index);
}

// Changes the strip alone and leaves m_toolsEnabled as it is, so the later of this call and
// enableEditingTools decides the strip's state. enableEditingTools(true) and then
// enableColorPalet(false) gives a live slider beside a dimmed strip.
void ArtworksPanel::enableColorPalet(bool enable) {
    viewColorCollection->userInteractionEnabled = enable;
    viewColorCollection->setAlpha(enable ? 1.0 : 0.3);
}

void ArtworksPanel::finishColorSelectionWithColorProperty(const std::shared_ptr<ColorProperty>& property) {
    if (auto d = m_delegate.lock()) d->artworksColorChangedWithColorProperty(property);
}

} // namespace tintora
