/*
 * Drives the photo picker through a window with injected touches and checks what it offers, what
 * it lets be picked and what it hands back. PickerTest puts a small library on disk, present()
 * shows a picker over it and records what reaches onFinish, and tap() finds views by accessibility
 * identifier, which for a cell is the file name. The clock is virtual, so the helpers advance the
 * main run loop themselves, then settle background work before a test reads results. Two tests go
 * without a picker: one checks the wording of the note, the other renders a single cell.
 */
#include "PhotosTestFixture.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/photos/screens/PhotoPickerCell.h"
#include "platform/photos/screens/PhotoPickerViewController.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/Application.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Window.h"

using namespace platform::photos;
using namespace photos_test;
using platform::foundation::RunLoop;
namespace ui = platform::ui;

namespace {

// Holds three images and one video, with one image in a subfolder, so that filters, albums and
// order can be told apart. The animation engine and the application are shared objects, so both
// are reset before and after a test.
class PickerTest : public PhotosTest {
protected:
    // The base class runs first because it creates lib, into which the samples go.
    void SetUp() override {
        PhotosTest::SetUp();
        ui::AnimationEngine::shared().reset();
        ui::Application::shared().resetForTesting();
        ui::DeviceProfile::setCurrent(ui::DeviceProfile::phone());
        fs::copy_file(TINTORA_RESOURCES_DIR "/SamplePhotos/astronaut.png", lib / "astronaut.png");
        writeFile(lib / "older.png", pngOf(halves(40, 20)));
        // Puts this file far behind the others, which carry the time they are written, so its
        // place in the order is fixed.
        setFileTime(lib / "older.png", 1.0e9);
        // Orientation 6 asks for a quarter turn: the stored 40×20 pixels are to be shown as 20×40.
        writeFile(lib / "Trips" / "beach.jpg", jpegWithExif(halves(40, 20), 6));
        fs::copy_file(MEDIA_FIXTURES_DIR "/clip.mp4", lib / "clip.mp4");
        // Needs no permission: the system picker works for an app that was refused.
        library().setAuthorizationStatus(AuthorizationStatus::Denied);
    }
    void TearDown() override {
        // The window goes before the objects it relies on are reset, and the base class comes last
        // because it lets go of the folder.
        window.reset();
        ui::AnimationEngine::shared().reset();
        ui::Application::shared().resetForTesting();
        PhotosTest::TearDown();
    }

    // Presents without animation from a bare root controller in a key window, the same window
    // tap() later sends touches through. A second call in one test replaces that window, while
    // results and finishCount carry over.
    std::shared_ptr<PhotoPickerViewController> present(PhotoPickerConfiguration configuration) {
        window = ui::Window::create();
        auto root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        auto picker = PhotoPickerViewController::create(configuration);
        // results keeps the latest answer only; finishCount tells a second answer from the first,
        // and an empty answer from none.
        picker->onFinish = [this](const std::vector<PickerResult>& r) {
            results = r;
            ++finishCount;
        };
        root->presentViewController(picker, false);
        RunLoop::main().advance(0.5);
        window->layoutIfNeededRecursive();
        settle();
        return picker;
    }

    // Taps the view whose accessibility identifier is `identifier`, as a script would.
    void tap(const std::shared_ptr<PhotoPickerViewController>& picker, const std::string& identifier) {
        // An earlier tap may have changed the grid, as choosing an album does, so positions are
        // brought up to date before the view is looked up.
        window->layoutIfNeededRecursive();
        auto target = picker->view()->viewWithIdentifier(identifier);
        // A missing view ends this helper, not the calling test, whose later checks still run.
        ASSERT_TRUE(target) << identifier;
        const auto b = target->bounds();
        // A null target gives window coordinates, which injectTouch is fed. The touch lands in the
        // middle: (60, 60) in the view's own terms if it is 120×120.
        const auto p = target->convertPointTo({b.width() / 2, b.height() / 2}, nullptr);
        window->injectTouch(1, ui::TouchPhase::Began, p);
        RunLoop::main().advance(0.05);
        window->injectTouch(1, ui::TouchPhase::Ended, p);
        RunLoop::main().advance(0.05);
        settle();
    }

    std::vector<std::string> itemNames(const PhotoPickerViewController& picker) {
        std::vector<std::string> out;
        for (const auto& a : picker.items())
            out.push_back(a->originalFilename());
        return out;
    }

    ui::WindowPtr window;
    std::vector<PickerResult> results;
    int finishCount = 0;
};

} // namespace

TEST_F(PickerTest, TappingAPhotoWithLimitOneReturnsItAtOnceAndLoadsItUpright) {
    auto picker = present({PickerFilter::Images, 1});
    // Newest first: beach.jpg was written after astronaut.png was copied, and older.png was given
    // an old time.
    EXPECT_EQ(itemNames(*picker), (std::vector<std::string>{"beach.jpg", "astronaut.png", "older.png"}));
    auto cell =
        std::dynamic_pointer_cast<PhotoPickerCell>(picker->view()->viewWithIdentifier("astronaut.png"));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->thumbnailView()->image()); // thumbnails arrived
    EXPECT_TRUE(window->renderImage());
    tap(picker, "beach.jpg");
    // No tap on pickerAdd was needed: with a limit of one the pick itself finishes.
    ASSERT_EQ(finishCount, 1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].asset()->originalFilename(), "beach.jpg");

    ImagePtr image;
    results[0].loadImage([&](ImagePtr i, std::optional<PhotosError>) { image = i; });
    settle();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 20); // stored 40×20, shown turned
    EXPECT_EQ(image->pixelHeight(), 40);
    // The turn is already in the pixels; an orientation other than Up would make a caller turn
    // them a second time.
    EXPECT_EQ(image->orientation(), platform::graphics::Orientation::Up);
}

TEST_F(PickerTest, MultiplePicksFollowTheLimitAndAddReturnsThemInPickOrder) {
    auto picker = present({PickerFilter::Any, 2});
    EXPECT_EQ(picker->items().size(), 4u); // the video is offered too
    tap(picker, "older.png");
    tap(picker, "clip.mp4");
    tap(picker, "astronaut.png"); // over the limit: ignored
    // Filling a limit above one does not finish the picker, which waits for pickerAdd.
    EXPECT_EQ(finishCount, 0);
    ASSERT_EQ(picker->pickedItems().size(), 2u);
    tap(picker, "pickerAdd");
    ASSERT_EQ(finishCount, 1);
    ASSERT_EQ(results.size(), 2u);
    // older.png has the oldest time but was tapped first, so this order can come from the taps and
    // not from the dates.
    EXPECT_EQ(results[0].asset()->originalFilename(), "older.png");
    EXPECT_EQ(results[1].mediaType(), MediaType::Video);

    std::optional<fs::path> file;
    results[1].loadVideoFile([&](std::optional<fs::path> f, std::optional<PhotosError>) { file = f; });
    settle();
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, lib / "clip.mp4");
}

// A library the scan read only in part says so above the grid, which starts below the note;
// one read whole shows no note. (Five entries here: a bound of 3 cuts the scan.)
TEST_F(PickerTest, ALibraryReadOnlyInPartIsToldAboveTheGrid) {
    // The bound is set before present(), since the picker's scan has to run under it. The first
    // pass reads everything, the second is cut.
    for (const std::size_t bound : {LibraryScanner::kMaxEntries, std::size_t(3)}) {
        SCOPED_TRACE(bound);
        library().setScanBoundForTesting(bound);
        auto picker = present({PickerFilter::Images, 1});
        auto note =
            std::dynamic_pointer_cast<ui::Label>(picker->view()->viewWithIdentifier("pickerLibraryNote"));
        if (bound == LibraryScanner::kMaxEntries) {
            // A note that was not made and one that is hidden are equally right here.
            EXPECT_TRUE(!note || note->isHidden());
            continue;
        }
        ASSERT_TRUE(note);
        EXPECT_FALSE(note->isHidden());
        EXPECT_EQ(note->text(), "Not every photo is shown: the library holds more than 3 files and folders.");
        EXPECT_GE(picker->gridView()->frame().minY(), note->frame().maxY());
    }
    // The library is shared between tests and neither SetUp sets the bound, so it is put back
    // here.
    library().setScanBoundForTesting(LibraryScanner::kMaxEntries);
}

// What the note says for each way photos go missing.
TEST(PickerNote, SaysWhyPhotosAreMissing) {
    const struct {
        // The first member is the bound that cut the scan, 0 when nothing was cut; the second
        // lists folders that could not be read. One such folder is named, two are only counted,
        // and both reasons can share a sentence.
        LibraryIndex::ScanGaps gaps;
        std::string note;
    } cases[] = {
        {{}, ""},
        {{0, {"Trips"}}, "Not every photo is shown: the folder \u201cTrips\u201d cannot be read."},
        {{0, {""}}, "Not every photo is shown: the library\u2019s folder cannot be read."},
        {{200000, {"a", "b/c"}},
         "Not every photo is shown: the library holds more than 200000 files and folders, and 2 of its "
         "folders cannot be read."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PhotoPickerViewController::libraryGapsNote(c.gaps), c.note);
}

TEST_F(PickerTest, AlbumChooserSwitchesAlbumsAndCancelReturnsNothing) {
    auto picker = present({PickerFilter::Images, 1});
    std::vector<std::string> titles;
    for (const auto& a : picker->albums())
        titles.push_back(a->localizedTitle());
    EXPECT_EQ(titles, (std::vector<std::string>{"Recents", "Trips"})); // no videos album for photos
    tap(picker, "album:Trips");
    EXPECT_EQ(itemNames(*picker), std::vector<std::string>{"beach.jpg"});
    tap(picker, "pickerCancel");
    // results is empty from the start, so the count is what proves that cancelling calls onFinish.
    EXPECT_EQ(finishCount, 1);
    EXPECT_TRUE(results.empty());
}

// The cloud mark of an item not on the device reads on any thumbnail: its glyph stands out
// from what lies right behind it on a light sky and a white page as on a dark photo.
TEST_F(PickerTest, TheCloudMarkReadsOnLightAndDarkThumbnails) {
    // Relative luminance of a pixel, from 0 for black to 1 for white. Bytes are stored blue first,
    // so red is at index 2.
    auto luminance = [](const std::uint8_t* bgra) {
        // Undoes the sRGB curve, because the weights apply to linear light.
        auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * lin(bgra[2] / 255.0) + 0.7152 * lin(bgra[1] / 255.0) + 0.0722 * lin(bgra[0] / 255.0);
    };
    window = ui::Window::create();
    auto root = ui::ViewController::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    Asset::Properties properties;
    properties.localIdentifier = "sky.jpg";
    properties.filePath = lib / "sky.jpg";
    properties.mediaType = MediaType::Image;
    properties.cloudOnly = true;
    auto cell = ui::make<PhotoPickerCell>(platform::graphics::Rect(20, 100, 120, 120));
    root->view()->addSubview(cell);
    cell->configure(std::make_shared<Asset>(properties));
    const std::array<std::uint8_t, 3> thumbnails[] = {{214, 230, 247}, {255, 255, 255}, {20, 30, 60}};
    for (const auto& colour : thumbnails) {
        SCOPED_TRACE(testing::Message() << int(colour[0]) << "," << int(colour[1]) << "," << int(colour[2]));
        cell->setThumbnail(makeImage(60, 60, [&](int, int) { return colour; }));
        window->layoutIfNeededRecursive();
        auto glyph = cell->cloudMarkLabel();
        ASSERT_FALSE(glyph->isHidden());
        const auto area = glyph->convertRectTo(glyph->bounds(), nullptr);
        auto shown = window->renderImage(area);
        // Renders the same area with and without the glyph, so the pixels that differ are the
        // glyph's. It is shown again because the next colour starts by checking that it is
        // visible.
        glyph->setHidden(true);
        auto behind = window->renderImage(area);
        glyph->setHidden(false);
        ASSERT_TRUE(shown && behind);
        // Equal sizes let one x and y address the same spot in both images.
        ASSERT_EQ(shown->byteCount(), behind->byteCount());
        double best = 1;
        for (int y = 0; y < shown->pixelHeight(); ++y)
            for (int x = 0; x < shown->pixelWidth(); ++x) {
                const double a = luminance(shown->pixelAt(x, y)), b = luminance(behind->pixelAt(x, y));
                // The contrast ratio runs from 1 for equal colours to 21 for black on white. The
                // best pixel counts, since uncovered pixels give 1 and soft edges give little. A
                // white glyph reaches 3 when the luminance behind it is at most 0.3: 1.05 / 0.35.
                best = std::max(best, (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05));
            }
        EXPECT_GE(best, 3.0) << "the glyph against what lies behind it";
    }
}
