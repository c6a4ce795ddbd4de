/*
 * Builds and lays out one swatch of the pop list. didCreate makes the three subviews once,
 * configure chooses which of the disc and the no-effect picture is visible for a preset, and
 * layoutSubviews places everything from the cell's width. Configuring may come before or after
 * layout, so both set the disc's corner radius.
 */
#include "effects/editors/PopEffectCollectionViewCell.h"

#include "effects/editors/EffectEditorKit.h"

namespace tintora {

namespace ui = platform::ui;

void PopEffectCollectionViewCell::didCreate() {
    CollectionViewCell::didCreate();
    colorView = ui::View::create();
    colorView->userInteractionEnabled = false;
    noneView = ui::ImageView::create(EffectEditorKit::icon("pop_none"));
    noneView->contentMode = ui::ContentMode::ScaleAspectFit;
    selectedView = ui::ImageView::create(EffectEditorKit::icon("pop_selected"));
    selectedView->contentMode = ui::ContentMode::ScaleAspectFit;
    selectedView->setHidden(true);
    contentView()->addSubview(colorView);
    contentView()->addSubview(noneView);
    contentView()->addSubview(selectedView);
}

void PopEffectCollectionViewCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    const auto b = bounds();
    const double side = b.size.width;
    // The disc sits a fifth of its side above the middle to leave room for the mark, and never
    // above the top edge. In a 34 x 117 cell it starts at 41.5 - 6.8 = 34.7, and the 15.3-point
    // mark spans 77.2 to 92.5.
    const double discTop = std::max(0.0, (b.size.height - side) / 2 - side * 0.2);
    colorView->setFrame({{0, discTop}, {side, side}});
    noneView->setFrame({{0, discTop}, {side, side}});
    const double mark = side * 0.45;
    selectedView->setFrame({{(side - mark) / 2, discTop + side + side * 0.25}, {mark, mark}});
    if (side > 0) colorView->setCornerRadius(side / 2);
}

void PopEffectCollectionViewCell::configure(PhotoPopEffectType type) {
    accessibilityIdentifier = identifierFor(type);
    // 17 is half of a 34-point swatch and serves while the cell has no width yet.
    colorView->setCornerRadius(17);
    if (bounds().size.width > 0) colorView->setCornerRadius(bounds().size.width / 2);
    colorView->setClipsToBounds(true);
    const bool none = type == PhotoPopEffectType::none;
    // Both flags are set on every call, because a reused cell may last have shown the other kind.
    colorView->setHidden(none);
    noneView->setHidden(!none);
    colorView->setBackgroundColor(PhotoPopEffectsCollection::shared().effect(type)->color);
}

std::string PopEffectCollectionViewCell::identifierFor(PhotoPopEffectType type) {
    // Indexed by the preset's raw value, so the order must follow the enum and a preset beyond the
    // ninth needs an entry here.
    static const char* names[] = {"none", "red",  "orange",  "yellow", "green",
                                  "cyan", "blue", "magenta", "purple"};
    return std::string("popEffect_") + names[int(type)];
}

} // namespace tintora
