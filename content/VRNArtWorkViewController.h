#pragma once
// The sticker chooser: the packaged sticker packs as tabs over a grid of their stickers.
// A tapped sticker, or the close button (with an empty choice), is reported to the
// delegate, which dismisses the chooser.

#include "content/VRNArtworkInfo.h"

#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"
#include "platform/ui/ViewController.h"
#include "ui/QuenbyTabToolbar.h"
#include "ui/VRNTabToolbarDelegate.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tintora {

class VRNArtWorkViewControllerDelegate {
public:
    virtual ~VRNArtWorkViewControllerDelegate() = default;
    // An info without an image: the chooser was closed without a choice.
    virtual void selectedArtworkInfo(const VRNArtworkInfoPtr& info) = 0;
};

// One packaged pack: a folder under resources/artworks with a pack.plist listing its
// stickers ("stickers": [{"file": "0.png", "colorable": false}, ...]).
struct ArtworkPack {
    std::string name;
    std::vector<VRNArtworkInfoPtr> stickers;
    static std::vector<ArtworkPack> loadPackagedPacks();
    static std::optional<ArtworkPack> loadFolder(const std::filesystem::path& folder);
};

class VRNArtWorkViewController : public platform::ui::ViewController,
                                 public platform::ui::CollectionViewDataSource,
                                 public platform::ui::CollectionViewDelegateFlowLayout,
                                 public VRNTabToolbarDelegate {
public:
    static std::shared_ptr<VRNArtWorkViewController> sharedInstance();
    std::string className() const override { return "VRNArtWorkViewController"; }

    void setCustomDelegate(const std::shared_ptr<VRNArtWorkViewControllerDelegate>& d) { m_delegate = d; }
    void selectArtworkCategory(const std::string& packName);
    void dismissArtWorkVC();
    const std::vector<ArtworkPack>& packs() const { return m_packs; }
    std::size_t selectedPack() const { return m_selectedPack; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView* cv, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(platform::ui::CollectionView* cv,
                                         const platform::ui::IndexPath& ip) override;
    std::optional<platform::graphics::Size>
    collectionViewLayoutSizeForItemAtIndexPath(platform::ui::CollectionView* cv,
                                               platform::ui::CollectionViewLayout* layout,
                                               const platform::ui::IndexPath& ip) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView* cv,
                                                const platform::ui::IndexPath& ip) override;
    void tabToolPressed(long index) override;

    // Forgets the shared chooser (tests).
    static void resetSharedInstance();

private:
    void choose(const VRNArtworkInfoPtr& info);
    std::weak_ptr<VRNArtWorkViewControllerDelegate> m_delegate;
    std::vector<ArtworkPack> m_packs;
    std::size_t m_selectedPack = 0;
    std::shared_ptr<platform::ui::CollectionView> m_grid;
    std::shared_ptr<QuenbyTabToolbar> m_tabs;
    std::shared_ptr<platform::ui::Button> m_close;
    std::shared_ptr<platform::ui::View> m_sheet;
};

} // namespace tintora
