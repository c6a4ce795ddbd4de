/*
 * Builds the cell's two nested views once, at creation, both with flexible width and height so
 * they follow the content view's size. The view tree owns them; the cell's own fields are weak.
 */
#include "engagement/ProjectAdCell.h"

namespace tintora {

void ProjectAdCell::didCreate() {
    platform::ui::CollectionViewCell::didCreate();
    auto container = platform::ui::View::create(contentView()->bounds());
    container->autoresizingMask = platform::ui::FlexibleWidth | platform::ui::FlexibleHeight;
    container->accessibilityIdentifier = "viewAdContainer";
    auto ad = platform::ui::View::create(container->bounds());
    ad->autoresizingMask = platform::ui::FlexibleWidth | platform::ui::FlexibleHeight;
    ad->accessibilityIdentifier = "adView";
    container->addSubview(ad);
    contentView()->addSubview(container);
    viewAdContainer = container;
    adView = ad;
}

} // namespace tintora
