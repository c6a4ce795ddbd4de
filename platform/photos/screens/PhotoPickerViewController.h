#pragma once
// The system photo picker: a modal screen over the whole library (it needs no
// permission), with Cancel and Add buttons, an album chooser (the library, favourites,
// videos and the user albums) and a grid of the chosen album's photos — and videos when
// asked — newest first. With a selection limit of 1 a tap picks and finishes at once;
// otherwise taps pick up to the limit (numbered in pick order) and Add finishes.
// The outcome goes to the delegate and to `onFinish`; the presenter dismisses the screen.

#include "platform/photos/AssetCollection.h"
#include "platform/photos/CachingImageManager.h"
#include "platform/photos/FetchOptions.h"
#include "platform/photos/LibraryIndex.h"
#include "platform/photos/PhotoLibraryChangeObserver.h"
#include "platform/photos/screens/PhotoPickerCell.h"
#include "platform/photos/screens/PhotoPickerConfiguration.h"
#include "platform/photos/screens/PhotoPickerViewControllerDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::photos {

class PhotoPickerViewController : public ui::ViewController,
                                  public ui::CollectionViewDataSource,
                                  public ui::CollectionViewDelegate,
                                  public PhotoLibraryChangeObserver {
public:
    static constexpr int kColumns = 4;
    static constexpr double kSpacing = 2;
    static constexpr double kBarHeight = 44;
    static constexpr double kAlbumBarHeight = 40;
    // The note above the grid while the library could not be read whole.
    static constexpr double kNoteHeight = 40;

    // What the note says of photos missing from the library's snapshot ("" when none are).
    static std::string libraryGapsNote(const LibraryIndex::ScanGaps& gaps);

    explicit PhotoPickerViewController(PhotoPickerConfiguration configuration = {});
    static std::shared_ptr<PhotoPickerViewController> create(PhotoPickerConfiguration configuration = {});
    ~PhotoPickerViewController() override;
    std::string className() const override { return "PHPickerViewController"; }

    const PhotoPickerConfiguration& configuration() const { return m_configuration; }
    std::weak_ptr<PhotoPickerViewControllerDelegate> delegate;
    std::function<void(const std::vector<PickerResult>&)> onFinish;

    // The albums offered and the one shown.
    const std::vector<AssetCollectionPtr>& albums() const { return m_albums; }
    std::size_t selectedAlbumIndex() const { return m_albumIndex; }
    void selectAlbumAtIndex(std::size_t index);
    // The note saying photos are missing (hidden while none are).
    std::shared_ptr<ui::Label> libraryNote() const { return m_noteLabel; }
    // The items of the shown album, in grid order.
    const std::vector<AssetPtr>& items() const { return m_items; }
    const std::vector<AssetPtr>& pickedItems() const { return m_picked; }

    // The buttons' actions.
    void cancelPressed();
    void addPressed();

    std::shared_ptr<ui::CollectionView> gridView() const { return m_grid; }

    // ViewController
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // CollectionViewDataSource
    int collectionViewNumberOfItemsInSection(ui::CollectionView* cv, int section) override;
    std::shared_ptr<ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(ui::CollectionView* cv, const ui::IndexPath& ip) override;
    // CollectionViewDelegate
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView* cv, const ui::IndexPath& ip) override;

    // PhotoLibraryChangeObserver
    void photoLibraryDidChange(const Change& change) override;

private:
    void reloadAlbums();
    void reloadItems();
    void rebuildAlbumBar();
    void updateButtons();
    void updateLibraryNote();
    void finish(std::vector<PickerResult> results);
    int pickNumberFor(const AssetPtr& asset) const;
    FetchOptions itemOptions() const;

    PhotoPickerConfiguration m_configuration;
    std::vector<AssetCollectionPtr> m_albums;
    std::size_t m_albumIndex = 0;
    std::vector<AssetPtr> m_items;
    std::vector<AssetPtr> m_picked;
    bool m_finished = false;
    bool m_observing = false;
    std::unique_ptr<CachingImageManager> m_imageManager;

    std::shared_ptr<ui::View> m_topBar;
    std::shared_ptr<ui::Button> m_cancelButton;
    std::shared_ptr<ui::Button> m_addButton;
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::ScrollView> m_albumBar;
    std::shared_ptr<ui::Label> m_noteLabel;
    std::vector<std::shared_ptr<ui::Button>> m_albumButtons;
    std::shared_ptr<ui::CollectionView> m_grid;
};

} // namespace platform::photos
