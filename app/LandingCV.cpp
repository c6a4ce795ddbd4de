/*
 * Keeps the home list's panels in one vector that the data source and layout methods read
 * directly, item index being vector index. Showing or hiding a panel changes the vector first and
 * then tells the collection view about the same index, so the two must stay in step. The two
 * optional panels are made on first use and held in members of their own, so hiding one only takes
 * it off the list and showing it again brings back the same view.
 */
#include "app/LandingCV.h"

#include "app/DefaultToolsNib.h"
#include "app/LandingCVCell.h"
#include "app/PlaceHolderViews.h"
#include "app/QuickToolsNib.h"
#include "content/InspirationNib.h"
#include "platform/foundation/Log.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "projects/screens/MyProjectsNib.h"
#include "routing/LandingPanels.h"

#include <algorithm>

namespace tintora {

using namespace platform::ui;
namespace log = platform::foundation::log;

LandingCV::LandingCV(const Rect& frame) : CollectionView(frame, CollectionViewFlowLayout::create()) {}

void LandingCV::didCreate() {
    CollectionView::didCreate();
    accessibilityIdentifier = "landingCV";
    registerCellClass<LandingCVCell>(LandingCVCell::kReuseIdentifier);
    // `shared_from_this` needs an owning shared pointer, which does not exist yet in the
    // constructor; that is why the panels and delegates are set up here.
    auto self = std::static_pointer_cast<LandingCV>(std::static_pointer_cast<View>(shared_from_this()));

    auto tools = make<DefaultToolsNib>(panelFrame(DefaultToolsNib::kAspectRatio));
    tools->setDelegate(std::static_pointer_cast<DefaultToolsNibDelegate>(self));
    auto quick = make<QuickToolsNib>(panelFrame(QuickToolsNib::kAspectRatio));
    quick->setDelegate(std::static_pointer_cast<QuickToolsNibDelegate>(self));
    // Indexes 0 to 5. The show methods place the optional panels by position in this order, so
    // changing it means revisiting `kMyProjectsIndex` and the "last but one" rule of
    // `showInspiredPanel`.
    panelsToBeLoaded = {tools,
                        PlaceHolderViews::create(),
                        quick,
                        PlaceHolderViews::create(),
                        PlaceHolderViews::create(),
                        PlaceHolderViews::create()};

    setDataSource(self);
    setDelegate(self);
    reloadData();
}

// A width of 400 and a ratio of 0.5 give a frame of 400 by 200.
Rect LandingCV::panelFrame(double aspectRatio) const {
    const double w = bounds().width();
    return Rect(0, 0, w, w * aspectRatio);
}

// The ratio comes from the panel's `LandingPanels` side, found by a cross-cast; a view without it
// gets height 0.
double LandingCV::heightForPanel(const View& panel) const {
    const auto* p = dynamic_cast<const LandingPanels*>(&panel);
    return bounds().width() * (p ? p->aspectRatioOfThisView() : 0);
}

// Looks at the list and not at the members, because a panel may have been made by `getProjectsCV`
// or `getInspirationCV` without being shown.
template <class T> bool LandingCV::listsPanelOf() const {
    return std::any_of(panelsToBeLoaded.begin(), panelsToBeLoaded.end(),
                       [](const ViewPtr& v) { return dynamic_cast<T*>(v.get()) != nullptr; });
}

template <class T> void LandingCV::removeFirstPanelOf() {
    for (std::size_t i = 0; i < panelsToBeLoaded.size(); ++i) {
        if (!dynamic_cast<T*>(panelsToBeLoaded[i].get())) continue;
        // Erased before `deleteItems`, so the item count the data source reports already matches
        // the deletion. The loop stops here, as the indexes after `i` have shifted; with no match
        // nothing happens.
        panelsToBeLoaded.erase(panelsToBeLoaded.begin() + std::ptrdiff_t(i));
        deleteItems({IndexPath(0, int(i))});
        return;
    }
}

void LandingCV::ensureMyProjectsPanel() {
    if (!myProjectsPanel) myProjectsPanel = make<MyProjectsNib>(panelFrame(MyProjectsNib::kAspectRatio));
}

void LandingCV::ensureInspiredPanel() {
    if (!getInspiredPanel) getInspiredPanel = make<InspirationNib>(panelFrame(InspirationNib::kAspectRatio));
}

// Lets the strip be filled before its panel is listed; the panel shown later is this same one.
std::shared_ptr<ProjectCollectionView> LandingCV::getProjectsCV() {
    ensureMyProjectsPanel();
    return myProjectsPanel->projectCV;
}

std::shared_ptr<InspirationCollectionView> LandingCV::getInspirationCV() {
    ensureInspiredPanel();
    return getInspiredPanel->inspirationCV;
}

void LandingCV::showMyProjectsPanel() {
    log::info("LandingCV:: showMyProjectsPanel");
    if (listsPanelOf<MyProjectsNib>()) return;
    ensureMyProjectsPanel();
    // With the starting six entries the panel lands between the placeholders at 3 and 4. The clamp
    // keeps the insertion within a list shorter than that.
    const std::size_t index = std::min(kMyProjectsIndex, panelsToBeLoaded.size());
    panelsToBeLoaded.insert(panelsToBeLoaded.begin() + std::ptrdiff_t(index), myProjectsPanel);
    insertItems({IndexPath(0, int(index))});
}

void LandingCV::hideMyProjectsPanel() {
    log::info("LandingCV:: hideMyProjectsPanel");
    removeFirstPanelOf<MyProjectsNib>();
}

void LandingCV::showInspiredPanel() {
    if (listsPanelOf<InspirationNib>()) return;
    ensureInspiredPanel();
    // Goes in just before the last entry: index 5 of the starting six, or 6 when My Projects is
    // already listed. Either order of showing the two panels ends in the same arrangement. The
    // empty case is split off because `size() - 1` would wrap around to a huge unsigned value.
    const std::size_t index = panelsToBeLoaded.empty() ? 0 : panelsToBeLoaded.size() - 1;
    panelsToBeLoaded.insert(panelsToBeLoaded.begin() + std::ptrdiff_t(index), getInspiredPanel);
    insertItems({IndexPath(0, int(index))});
}

void LandingCV::hideInspiredPanel() {
    removeFirstPanelOf<InspirationNib>();
}

// ---- tool calls

void LandingCV::openTintora() {
    // Here and in the calls below, the locked pointer keeps the delegate alive until its method
    // returns.
    if (auto d = landingCVDelegate()) d->openTintora();
}
void LandingCV::openCollage() {
    if (auto d = landingCVDelegate()) d->openCollage();
}
void LandingCV::openPhotoEdit() {
    if (auto d = landingCVDelegate()) d->openPhotoEdit();
}
void LandingCV::openColorization() {
    if (auto d = landingCVDelegate()) d->openColorization();
}
void LandingCV::openAIArt() {
    if (auto d = landingCVDelegate()) d->openAIArt();
}
void LandingCV::openDoubleExpo() {
    if (auto d = landingCVDelegate()) d->openDoubleExpo();
}
void LandingCV::openSplitColor() {
    if (auto d = landingCVDelegate()) d->openSplitColor();
}
void LandingCV::openPhotoPop() {
    if (auto d = landingCVDelegate()) d->openPhotoPop();
}
void LandingCV::openBackgroundBlur() {
    if (auto d = landingCVDelegate()) d->openBackgroundBlur();
}

// ---- data source and layout

int LandingCV::collectionViewNumberOfItemsInSection(CollectionView*, int) {
    return int(panelsToBeLoaded.size());
}

std::shared_ptr<CollectionViewCell> LandingCV::collectionViewCellForItemAtIndexPath(CollectionView* cv,
                                                                                    const IndexPath& ip) {
    auto base = cv->dequeueReusableCell(LandingCVCell::kReuseIdentifier, ip);
    auto cell = std::dynamic_pointer_cast<LandingCVCell>(base);
    // The index is checked against the current list; a cell outside it is still returned, but
    // without a panel loaded.
    if (cell && ip.item >= 0 && ip.item < int(panelsToBeLoaded.size()))
        cell->loadPanel(panelsToBeLoaded[std::size_t(ip.item)]);
    return base;
}

std::optional<Size> LandingCV::collectionViewLayoutSizeForItemAtIndexPath(CollectionView*,
                                                                          CollectionViewLayout*,
                                                                          const IndexPath& ip) {
    // Answers an index outside the list with a row of no height instead of reading past the
    // vector.
    if (ip.item < 0 || ip.item >= int(panelsToBeLoaded.size())) return Size{bounds().width(), 0};
    return Size{bounds().width(), heightForPanel(*panelsToBeLoaded[std::size_t(ip.item)])};
}

std::optional<EdgeInsets> LandingCV::collectionViewLayoutInsetForSectionAtIndex(CollectionView*,
                                                                                CollectionViewLayout*, int) {
    return EdgeInsets{0, 0, kBottomInset, 0};
}

std::optional<double>
LandingCV::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(CollectionView*, CollectionViewLayout*,
                                                                   int) {
    // Applies around placeholders too: two panels with one zero-height placeholder between them
    // stand 15 + 0 + 15 = 30 points apart.
    return kLineSpacing;
}

std::optional<double>
LandingCV::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(CollectionView*,
                                                                        CollectionViewLayout*, int) {
    return kInteritemSpacing;
}

} // namespace tintora
