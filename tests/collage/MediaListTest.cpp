/*
 * Checks the shared photo list behind the collage document: adding, removing, swapping and
 * replacing entries by URL or index. The document and the list are reached through shared(), and
 * the document's data is that same list. Entries are shared objects that are changed in place, so
 * a pointer taken earlier shows later edits and outlives removal from the list.
 */
#include "CollageFixture.h"

#include "collage/COLCoreData.h"

namespace collagetest {
namespace {

class MediaListTest : public CollageTest {
protected:
    std::shared_ptr<COLCoreData> list = COLCoreData::shared();
    std::vector<std::string> urls() const {
        std::vector<std::string> out;
        for (auto& p : list->mediaProperties())
            out.push_back(p->url);
        return out;
    }
};

TEST_F(MediaListTest, TheDocumentAndTheListAreSharedAndKeepTheirPhotos) {
    auto doc = COLDataController::shared();
    doc->addImagePropertyWithURL("a", solidImage(4, 3, {1, 2, 3}));
    EXPECT_EQ(COLDataController::shared(), doc);
    EXPECT_EQ(COLCoreData::shared(), doc->data);
    EXPECT_EQ(COLDataController::shared()->getMediaPropertyCount(), 1);
    EXPECT_EQ(doc->orederOFMediaPropertForUrl("a"), 0);
    EXPECT_EQ(doc->orederOFMediaPropertForUrl("b"), -1);
}

TEST_F(MediaListTest, APhotoPickedTwiceIsRemovedTwiceAndSwapsStayInsideTheList) {
    for (const char* u : {"a", "b", "a", "c"})
        list->addImagePropertyWithURL(u, solidImage(2, 2, {0, 0, 0}));
    // Removal by URL takes out every match, leaving b and c.
    list->removeImagePropertyWithURL("a");
    EXPECT_EQ(urls(), (std::vector<std::string>{"b", "c"}));
    // An entry without an image still takes a place, so the list is now b, c, d.
    list->addImagePropertyWithURL("d", nullptr);
    struct Swap {
        int a, b;
        bool ok;
    };
    // With three entries, index 3 is already out of range. Only 0 with 2 changes the order, to d,
    // c, b; swapping 1 with itself succeeds and changes nothing.
    const Swap swaps[] = {{0, 3, false}, {0, 2, true}, {-1, 0, false}, {1, 1, true}, {2, -5, false}};
    for (const auto& s : swaps)
        EXPECT_EQ(list->swapMediaPropertyFirstIndex(s.a, s.b), s.ok) << s.a << "," << s.b;
    EXPECT_EQ(urls(), (std::vector<std::string>{"d", "c", "b"}));
    // Negative and too-large indexes are refused everywhere.
    EXPECT_EQ(list->getMediaPropertyByIndex(-1), nullptr);
    EXPECT_EQ(list->getMediaPropertyByIndex(3), nullptr);
    EXPECT_EQ(list->getImageUrlAtIndex(-1), "");
    list->removeMediaPropertyByIndex(-1);
    list->replaceImagePropertyWithUrl("x", nullptr, -1);
    list->replaceImagePropertyWithUrl("x", nullptr, 3);
    EXPECT_EQ(urls(), (std::vector<std::string>{"d", "c", "b"}));
}

TEST_F(MediaListTest, ReplacingAPhotoKeepsItsPlaceViewNumberAndCategoryAndResetsTheRest) {
    list->addImagePropertyWithURL("a", solidImage(2, 2, {0, 0, 0}));
    list->addImagePropertyWithURL("b", solidImage(2, 2, {0, 0, 0}));
    auto item = list->getMediaPropertyByIndex(1);
    // Values other than the defaults, so that the checks can tell a field that was kept from one
    // that was reset.
    item->iViewID = 4;
    item->intCategory = 2;
    item->intFilter = 9;
    item->flHue = 0.5f;
    item->flContrast = 3;
    auto photo = solidImage(6, 4, {9, 9, 9})->withOrientation(platform::graphics::Orientation::Right);
    list->replaceImagePropertyWithUrl("new", photo, 1);
    auto same = list->getMediaPropertyByIndex(1);
    // The replacement reuses the same object rather than putting a new one in its place.
    EXPECT_EQ(same, item);
    EXPECT_EQ(same->url, "new");
    EXPECT_EQ(same->imgImage, photo);
    EXPECT_EQ(same->imageOrientation, 3);
    EXPECT_EQ(same->iViewID, 4);
    EXPECT_EQ(same->intCategory, 2);
    EXPECT_EQ(same->intFilter, 0);
    EXPECT_TRUE(same->boolOrientationModified);
    EXPECT_EQ(same->flHue, 0.0f);
    // Contrast and saturation go back to 1, while hue and filter go back to 0.
    EXPECT_EQ(same->flContrast, 1.0f);
    EXPECT_EQ(same->flSaturation, 1.0f);

    // An array handed out before the list is emptied keeps its records.
    auto saved = list->mediaProperties();
    list->removeAllMediaProperty();
    EXPECT_EQ(list->getMediaPropertyCount(), 0);
    EXPECT_EQ(saved.size(), 2u);

    // A full reset goes further than a replacement: it also clears the category, yet the modified
    // image keeps the photo's orientation.
    same->intCategory = 5;
    same->resetAllToDefault();
    EXPECT_EQ(same->intCategory, 0);
    EXPECT_EQ(same->imgImageMod->orientation(), platform::graphics::Orientation::Right);
}

} // namespace
} // namespace collagetest
