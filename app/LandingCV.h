#pragma once
// The home screen's vertical list of panels: the main tools, the quick tools, the saved
// projects and the inspirations, with zero-height placeholders keeping the gaps. Each panel
// is as wide as the list and its aspect ratio times as high. Tool calls of the panels go up
// to the list's delegate (the home screen).

#include "app/DefaultToolsNibDelegate.h"
#include "app/LandingCVDelegate.h"
#include "app/QuickToolsNibDelegate.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"

#include <memory>
#include <vector>

namespace tintora {

class ProjectCollectionView;
class InspirationCollectionView;
class MyProjectsNib;
class InspirationNib;

class LandingCV : public platform::ui::CollectionView,
                  public platform::ui::CollectionViewDataSource,
                  public platform::ui::CollectionViewDelegateFlowLayout,
                  public DefaultToolsNibDelegate,
                  public QuickToolsNibDelegate {
public:
    static constexpr double kLineSpacing = 15;
    static constexpr double kInteritemSpacing = 15;
    static constexpr double kBottomInset = 20;
    // Where the My Projects panel goes: after tools, placeholder, quick tools, placeholder.
    static constexpr std::size_t kMyProjectsIndex = 4;

    explicit LandingCV(const platform::ui::Rect& frame);
    static std::shared_ptr<LandingCV> create(const platform::ui::Rect& frame) {
        return platform::ui::make<LandingCV>(frame);
    }
    std::string className() const override { return "LandingCV"; }
    void didCreate() override;

    // Panels in display order (every entry is a view that is also a LandingPanels).
    std::vector<platform::ui::ViewPtr> panelsToBeLoaded;
    std::shared_ptr<MyProjectsNib> myProjectsPanel;
    std::shared_ptr<InspirationNib> getInspiredPanel;

    std::shared_ptr<LandingCVDelegate> landingCVDelegate() const { return m_delegate.lock(); }
    void setLandingCVDelegate(const std::shared_ptr<LandingCVDelegate>& d) { m_delegate = d; }

    // The strips of the two optional panels; each call makes its panel on first use
    // without listing it.
    std::shared_ptr<ProjectCollectionView> getProjectsCV();
    std::shared_ptr<InspirationCollectionView> getInspirationCV();
    void showMyProjectsPanel();
    void hideMyProjectsPanel();
    void showInspiredPanel();
    void hideInspiredPanel();

    // ---- tool calls, forwarded to the delegate (dropped when there is none)
    void openTintora() override;
    void openCollage() override;
    void openPhotoEdit() override;
    void openColorization() override;
    void openAIArt() override;
    void openDoubleExpo() override;
    void openSplitColor() override;
    void openPhotoPop() override;
    void openBackgroundBlur() override;

    // ---- collection view protocols
    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView* cv, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(platform::ui::CollectionView* cv,
                                         const platform::ui::IndexPath& ip) override;
    std::optional<platform::graphics::Size>
    collectionViewLayoutSizeForItemAtIndexPath(platform::ui::CollectionView* cv,
                                               platform::ui::CollectionViewLayout* layout,
                                               const platform::ui::IndexPath& ip) override;
    std::optional<platform::graphics::EdgeInsets> collectionViewLayoutInsetForSectionAtIndex(
        platform::ui::CollectionView* cv, platform::ui::CollectionViewLayout* layout, int section) override;
    std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
        platform::ui::CollectionView* cv, platform::ui::CollectionViewLayout* layout, int section) override;
    std::optional<double> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
        platform::ui::CollectionView* cv, platform::ui::CollectionViewLayout* layout, int section) override;

    // The height a panel gets at the list's current width.
    double heightForPanel(const platform::ui::View& panel) const;

private:
    platform::ui::Rect panelFrame(double aspectRatio) const;
    void ensureMyProjectsPanel();
    void ensureInspiredPanel();
    template <class T> bool listsPanelOf() const;
    template <class T> void removeFirstPanelOf();
    std::weak_ptr<LandingCVDelegate> m_delegate;
};

} // namespace tintora
