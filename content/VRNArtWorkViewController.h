#pragma once
// The sticker chooser the photo editor presents over itself: one tab and one page per
// sticker pack (ArtworkDataController), each page a grid of the pack's artworks. A tap
// fetches the whole artwork and hands it, with the pack's colourability, to the delegate,
// which places it and dismisses the chooser; the close button hands over an empty choice.
// With only the packaged pack known (no catalogue yet, typically offline) a second tab
// "More" shows an offline page. Leaving a page cancels its grid's loads; entering one
// reloads it. The shop button opens the content catalogue over the chooser.

#include "content/VRNArtWorkCollectionView.h"
#include "content/VRNArtworkInfo.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/QuenbyTabToolbar.h"
#include "ui/VRNTabToolbarDelegate.h"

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

class VRNArtWorkViewController : public platform::ui::ViewController,
                                 public ArtWorkCollectionViewDelagate,
                                 public platform::ui::ScrollViewDelegate,
                                 public VRNTabToolbarDelegate {
public:
    static constexpr const char* kStoryboardName = "Text";
    static constexpr const char* kSceneIdentifier = "VRNArtWorkViewController";
    static constexpr const char* kSceneIdentifierPad = "VRNArtWorkViewControlleriPad";
    static constexpr const char* kMoreTitle = "More";
    static constexpr const char* kOfflineTitle = "No Internet.";
    static constexpr const char* kOfflineMessage = "Please check your network connection.";
    static constexpr const char* kLoadingText = "Loading...";
    static constexpr const char* kDownloadError = "Unable to download";

    static std::shared_ptr<VRNArtWorkViewController> sharedInstance();
    // Forgets the shared chooser (tests).
    static void resetSharedInstance();
    // Registers the chooser's scenes with the storyboard registry.
    static void registerScenes();
    std::string className() const override { return "VRNArtWorkViewController"; }

    void setCustomDelegate(const std::shared_ptr<VRNArtWorkViewControllerDelegate>& d) { m_delegate = d; }
    void selectArtworkCategory(const std::string& packName);
    void dismissArtWorkVC();
    bool isModal() const;
    void presentOn(platform::ui::ViewController& controller);
    void btnClosePressed();
    void btnShopPressed();
    void btnShopClose();
    void ArtWorkChanged();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }

    // ArtWorkCollectionViewDelagate
    void artworkSelected(long artworkNo, long categoryNo) override;
    std::string getArtworkImageURLofCategory(long category, long index) override;
    // VRNTabToolbarDelegate
    void tabToolPressed(long index) override;
    // ScrollViewDelegate
    void scrollViewDidScroll(platform::ui::ScrollView* sv) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView* sv) override;
    void scrollViewWillBeginDecelerating(platform::ui::ScrollView* sv) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView* sv) override;

    // The page shown for a horizontal offset: offset / width rounded half away from zero,
    // in single precision.
    static long pageForOffset(double offsetX, double pageWidth);

    std::shared_ptr<QuenbyTabToolbar> tabToolBar;
    std::vector<std::string> arrArtWorkPack;
    // The pack grids made: one for the page shown and one for each page beside it (at most
    // kLivePages, whatever the number of packs). A page further away has no grid; scrolling
    // moves the grid of a page left behind to the page coming into reach, where it shows
    // that pack (its cells are reused).
    static constexpr std::size_t kLivePages = 3;
    std::vector<std::shared_ptr<VRNArtWorkCollectionView>> arrViews;
    // The grid on `page`, or nothing when that page is not within reach.
    std::shared_ptr<VRNArtWorkCollectionView> gridForPage(long page) const;
    long iSelectedCategory = 0;
    bool ignoreScrollviewDidScroll = false;

    std::shared_ptr<platform::ui::View> viewArtCatagoryContainer;
    std::shared_ptr<platform::ui::ScrollView> scViewArtworksContainer;
    std::shared_ptr<platform::ui::Label> lblTitle;
    std::shared_ptr<platform::ui::View> viewTopBar;
    std::shared_ptr<platform::ui::View> viewTitleShop;
    std::shared_ptr<platform::ui::Button> btnShop;
    std::shared_ptr<platform::ui::Button> btnClose;
    std::shared_ptr<platform::ui::ImageView> imgViewShop;
    std::shared_ptr<platform::ui::ImageView> imgBackground;
    std::shared_ptr<platform::ui::View> viewOffline;

private:
    void buildViews();
    void loadArtWorks();
    // Places grids on `page` and the pages beside it, reusing those of pages out of reach.
    void showPagesAround(long page);
    void setArtToolBar();
    void setProperTabBarItem(platform::ui::ScrollView* sv);
    void cancelDownloadForViewIndex(long index);
    void resumeDownLoadForViewIndex(long index);
    void dissmissViewWithArtworkImage(const platform::graphics::ImagePtr& image, bool colorable);

    std::weak_ptr<VRNArtWorkViewControllerDelegate> m_delegate;
    platform::foundation::ObserverToken m_artworksChanged;
    // Bumped by every choice, so a late answer for an abandoned one is dropped.
    unsigned long m_choice = 0;
};

} // namespace tintora
