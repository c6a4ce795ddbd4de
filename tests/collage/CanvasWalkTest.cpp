/*
 * Plays a touch script against a collage canvas in a headless host, then checks the outcome twice:
 * in the grid's cell objects and in the pixels of the rendered screen. The shared document gets
 * four plainly coloured photos and a two-by-two layout before the launch, because the screen sets
 * its canvas up from that document as it loads. The script's pictures go to the test's temporary
 * folder, where the test looks for them.
 */
#include "CollageFixture.h"

#include "platform/host/HeadlessHost.h"
#include "platform/host/UiDriver.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/ViewController.h"

#include <fstream>
#include <sstream>

namespace collagetest {
namespace {

// A screen that only holds the collage canvas container, for driving the canvas.
class CanvasFixtureScreen : public ViewController {
public:
    std::shared_ptr<RecordingEditor> editor = std::make_shared<RecordingEditor>();
    ViewPtr canvasContainer;
    std::shared_ptr<COLCanvasController> canvas;
    void viewDidLoad() override {
        view()->setBackgroundColor(Color::black());
        // The container starts 100 points down the screen, so cell frames in the grid's own
        // coordinates are not screen positions; the pixel check converts them first.
        canvasContainer = View::create(Rect(0, 100, 375, 375));
        canvasContainer->accessibilityIdentifier = "viewMainLayoutContainer";
        canvasContainer->setBackgroundColor(Color::white());
        view()->addSubview(canvasContainer);
        auto doc = COLDataController::shared();
        doc->setViewController(editor);
        canvas = COLCanvasController::create(doc);
        canvas->setCanvasView(canvasContainer);
    }
};

class CanvasFixtureDelegate : public ApplicationDelegate {
public:
    std::shared_ptr<CanvasFixtureScreen> screen;
    bool applicationDidFinishLaunchingWithOptions(Application&, const Dictionary&) override {
        screen = make<CanvasFixtureScreen>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        return true;
    }
};

class CanvasWalkTest : public CollageTest {};

TEST_F(CanvasWalkTest, TheScriptedWalkSwapsDragsZoomsAndShowsThePhotosInTheirCells) {
    // The fixture's own key window is let go before the launch, since the delegate shows its
    // screen in another window.
    window.reset();
    const Color colours[4] = {Color::fromBytes(230, 30, 30), Color::fromBytes(30, 200, 30),
                              Color::fromBytes(30, 30, 230), Color::fromBytes(240, 220, 20)};
    std::vector<ImagePtr> photos;
    // Channels run from 0 to 1. Adding 0.5 before the cut to a byte rounds to the nearest, so 230
    // / 255 × 255 comes back as 230 even if it lands at 229.99.
    for (const auto& c : colours)
        photos.push_back(solidImage(40, 30,
                                    {static_cast<std::uint8_t>(c.red * 255 + 0.5),
                                     static_cast<std::uint8_t>(c.green * 255 + 0.5),
                                     static_cast<std::uint8_t>(c.blue * 255 + 0.5)}));
    addPhotos(photos);
    COLDataController::shared()->getCollageLayoutTemplates()->setSelectedLayoutInfo(
        gridLayout({Rect(0, 0, 50, 50), Rect(50, 0, 50, 50), Rect(0, 50, 50, 50), Rect(50, 50, 50, 50)}));

    platform::host::HeadlessHost host(DeviceProfile::phone());
    auto delegate = std::make_shared<CanvasFixtureDelegate>();
    host.launch(delegate);
    host.settle();
    auto grid = delegate->screen->canvas->viewResizeAbleGrid;
    ASSERT_TRUE(grid);
    // These are copies taken before the walk, so they keep the starting places when the cells
    // move.
    Rect topLeft = grid->mArrAllCells[0]->frame(), topRight = grid->mArrAllCells[1]->frame();

    std::ifstream in(std::string(TINTORA_SOURCE_DIR) + "/tests/collage/scripts/canvas_walk.script");
    ASSERT_TRUE(in) << "the walk script is missing";
    std::stringstream text;
    text << in.rdbuf();
    std::string script = text.str();
    // The search starts again from the front after each replacement and ends when no mark is left.
    // The folder's path must not contain the mark itself, or the loop would go on for good.
    for (std::size_t at; (at = script.find("@OUT@")) != std::string::npos;)
        script.replace(at, 5, m_root.string());
    platform::host::UiDriver driver(host);
    auto result = driver.runScript(script);
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_TRUE(fs::exists(m_root / "canvas-start.png"));
    EXPECT_TRUE(fs::exists(m_root / "canvas-walk.png"));

    // The two top cells changed places (each keeps its photo), then the column line moved.
    auto cells = grid->mArrAllCells;
    EXPECT_NEAR(cells[0]->frame().y(), topRight.y(), 0.01);
    // Half of the 375-point canvas is about 187 points. A limit of 100 proves the swap and still
    // leaves room for the later shift of the column line.
    EXPECT_GT(cells[0]->frame().x(), topLeft.x() + 100);
    EXPECT_LT(cells[1]->frame().x(), topRight.x() - 100);
    EXPECT_EQ(cells[0]->imgCell, COLDataController::shared()->getMediaPropertyByIndex(0)->imgImageMod);
    // Both widths were 50 percent at the start, so a wider left cell in the bottom row shows that
    // the column line moved right.
    EXPECT_GT(cells[2]->frame().width(), cells[3]->frame().width());
    EXPECT_GT(cells[3]->imageViewScale(), 1.2);
    EXPECT_EQ(grid->cellLongPressed, nullptr);

    // Every cell shows its photo on screen.
    auto shot = host.renderScreen();
    double scale = shot->pixelWidth() / 375.0;
    for (int i = 0; i < 4; ++i) {
        Rect f = grid->convertRectTo(cells[static_cast<std::size_t>(i)]->frame(), nullptr);
        // The cell's centre is scaled from points to pixels, and the bytes are read back to front
        // because blue comes first. Each cell kept its photo through the swap, so cell i is still
        // compared with colour i.
        const std::uint8_t* p =
            shot->pixelAt(static_cast<int>(f.midX() * scale), static_cast<int>(f.midY() * scale));
        EXPECT_EQ(Color::fromBytes(p[2], p[1], p[0]), colours[i]) << "cell " << i;
    }
}

} // namespace
} // namespace collagetest
