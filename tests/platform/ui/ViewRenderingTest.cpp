#include "tests/support/platform/UiTestFixture.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/VisualEffectView.h"
#include "tests/support/platform/TestImages.h"

#include <functional>

namespace uitest {
namespace {

class ViewRenderingTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = Window::create(Rect(0, 0, 60, 60));
        window->setScreenScale(2);
        window->setBackgroundColor(Color::white());
    }
};

bool near(Pixel p, int r, int g, int b, int a = 255, int tol = 3) {
    return std::abs(p.r - r) <= tol && std::abs(p.g - g) <= tol && std::abs(p.b - b) <= tol &&
           std::abs(p.a - a) <= tol;
}

// Fills its bounds with one colour and counts how often it draws.
struct Swatch : View {
    Color colour = Color(1, 0, 0, 1);
    int draws = 0;
    void draw(platform::graphics::DrawingContext& ctx, const Rect&) override {
        ++draws;
        ctx.setFillColor(colour);
        ctx.fillRect(bounds());
    }
};

TEST_F(ViewRenderingTest, LayerPropertiesAtPixelProbes) {
    auto round = View::create(Rect(10, 10, 20, 20));
    round->setBackgroundColor(Color(1, 0, 0, 1));
    round->setCornerRadius(10);
    auto bordered = View::create(Rect(35, 10, 20, 20));
    bordered->setBackgroundColor(Color(0, 1, 0, 1));
    bordered->setBorderWidth(2);
    bordered->setBorderColor(Color(0, 0, 1, 1));
    auto faint = View::create(Rect(10, 35, 20, 20));
    faint->setBackgroundColor(Color(0, 0, 0, 1));
    faint->setAlpha(0.5);
    auto clipper = View::create(Rect(35, 35, 10, 10));
    clipper->setClipsToBounds(true);
    auto spill = View::create(Rect(0, 0, 20, 20)); // reaches past the clipping parent
    spill->setBackgroundColor(Color(1, 0, 1, 1));
    clipper->addSubview(spill);
    for (auto& v : {round, bordered, faint, clipper})
        window->addSubview(v);

    auto img = window->renderImage();
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixelWidth(), 120);
    EXPECT_EQ(img->scale(), 2);
    EXPECT_TRUE(near(pixelAt(img, 20, 20), 255, 0, 0)) << "inside the disc";
    EXPECT_TRUE(near(pixelAt(img, 10.5, 10.5), 255, 255, 255)) << "the rounded corner is cut away";
    EXPECT_TRUE(near(pixelAt(img, 35.5, 20), 0, 0, 255)) << "border on top at the edge";
    EXPECT_TRUE(near(pixelAt(img, 45, 20), 0, 255, 0)) << "background inside the border";
    EXPECT_TRUE(near(pixelAt(img, 20, 45), 128, 128, 128, 255, 2)) << "half-transparent black over white";
    EXPECT_TRUE(near(pixelAt(img, 40, 40), 255, 0, 255));
    EXPECT_TRUE(near(pixelAt(img, 50, 50), 255, 255, 255)) << "clipped to the parent's bounds";
}

TEST_F(ViewRenderingTest, ShadowGradientMaskAndDrawing) {
    struct Drawn : View {
        void draw(platform::graphics::DrawingContext& ctx, const Rect&) override {
            ctx.setFillColor(Color(0, 0, 1, 1));
            ctx.fillRect(Rect(0, 0, 5, 5));
        }
    };
    auto shadowed = View::create(Rect(5, 5, 20, 20));
    shadowed->setBackgroundColor(Color::white());
    shadowed->shadow.opacity = 1;
    shadowed->shadow.radius = 0;
    shadowed->shadow.offset = {4, 4};
    auto graded = View::create(Rect(35, 5, 20, 20));
    graded->gradient = GradientLayer{{Color(1, 0, 0, 1), Color(0, 0, 1, 1)}, {}, {0, 0.5}, {1, 0.5}, {}};
    auto masked = make<Drawn>();
    masked->setFrame(Rect(5, 35, 20, 20));
    masked->setBackgroundColor(Color(0, 1, 0, 1));
    masked->maskPath = platform::graphics::BezierPath::rect(Rect(0, 0, 10, 20));
    for (ViewPtr v : {shadowed, graded, ViewPtr(masked)})
        window->addSubview(v);

    auto img = window->renderImage();
    EXPECT_TRUE(near(pixelAt(img, 27, 27), 0, 0, 0)) << "hard shadow below-right";
    EXPECT_TRUE(near(pixelAt(img, 15, 15), 255, 255, 255));
    Pixel left = pixelAt(img, 36, 15), right = pixelAt(img, 54, 15);
    EXPECT_GT(left.r, 200);
    EXPECT_GT(right.b, 200);
    EXPECT_TRUE(near(pixelAt(img, 7, 37), 0, 0, 255)) << "own drawing above the background";
    EXPECT_TRUE(near(pixelAt(img, 10, 45), 0, 255, 0));
    EXPECT_TRUE(near(pixelAt(img, 20, 45), 255, 255, 255)) << "masked away";
}

TEST_F(ViewRenderingTest, AnimationShowsPresentationValues) {
    auto v = View::create(Rect(0, 0, 10, 10));
    v->setBackgroundColor(Color(0, 0, 0, 1));
    window->addSubview(v);
    View::animateWithDuration(1, 0, AnimationOptionCurveLinear, [&] { v->setCenter({45, 5}); });
    advance(0.5);
    auto img = window->renderImage();
    EXPECT_TRUE(near(pixelAt(img, 25, 5), 0, 0, 0)) << "half way: centre at x = 25";
    EXPECT_TRUE(near(pixelAt(img, 45, 5), 255, 255, 255));
}

TEST_F(ViewRenderingTest, DirtyRegionCoversOnlyTheChange) {
    std::vector<ViewPtr> tiles;
    for (int i = 0; i < 4; ++i) {
        auto t = View::create(Rect(5 + 13 * i, 5, 10, 10));
        t->setBackgroundColor(Color(0.2 * i, 0.5, 0.5, 1));
        window->addSubview(t);
        tiles.push_back(t);
    }
    Rect first = window->renderDirty();
    EXPECT_EQ(first, window->bounds()) << "the first frame paints everything";
    EXPECT_TRUE(window->renderDirty().isNull()) << "nothing changed";

    tiles[2]->setBackgroundColor(Color(1, 0, 0, 1));
    Rect r = window->renderDirty();
    EXPECT_EQ(r, Rect(31, 5, 10, 10));

    // A move marks where the view was and where it is.
    tiles[0]->setCenter({10, 30});
    r = window->renderDirty();
    EXPECT_EQ(r, Rect(5, 5, 10, 30));

    // The partly repainted frame buffer equals a full render.
    auto full = window->renderImage();
    auto fb = window->frameBufferImage();
    ASSERT_EQ(full->byteCount(), fb->byteCount());
    EXPECT_EQ(full->pixels(), fb->pixels());
}

TEST_F(ViewRenderingTest, OwnDrawingIsKeptUntilSetNeedsDisplay) {
    struct Swatch : View {
        Color colour = Color(1, 0, 0, 1);
        int draws = 0;
        void draw(platform::graphics::DrawingContext& ctx, const Rect&) override {
            ++draws;
            ctx.setFillColor(colour);
            ctx.fillRect(bounds());
        }
    };
    auto v = make<Swatch>();
    v->setFrame(Rect(0, 0, 20, 20));
    window->addSubview(v);
    window->renderImage();
    window->renderImage();
    EXPECT_EQ(v->draws, 1) << "the backing bitmap is reused";
    v->colour = Color(0, 0, 1, 1);
    EXPECT_TRUE(near(pixelAt(window->renderImage(), 10, 10), 255, 0, 0)) << "not asked to redraw yet";
    v->setNeedsDisplay();
    EXPECT_TRUE(near(pixelAt(window->renderImage(), 10, 10), 0, 0, 255));
    v->setFrame(Rect(0, 0, 30, 20)); // a new size redraws too
    window->renderImage();
    EXPECT_EQ(v->draws, 3);
}

TEST_F(ViewRenderingTest, SnapshotOfASubtree) {
    auto card = View::create(Rect(100, 100, 20, 10)); // position does not matter to a snapshot
    card->setBackgroundColor(Color(0, 0, 1, 1));
    auto dot = View::create(Rect(0, 0, 5, 5));
    dot->setBackgroundColor(Color(1, 0, 0, 1));
    card->addSubview(dot);
    auto img = card->snapshotImage(3);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixelWidth(), 60);
    EXPECT_EQ(img->pixelHeight(), 30);
    EXPECT_TRUE(near(pixelAt(img, 2, 2), 255, 0, 0));
    EXPECT_TRUE(near(pixelAt(img, 15, 5), 0, 0, 255));
    EXPECT_EQ(View::create(Rect(0, 0, 0, 10))->snapshotImage(2), nullptr) << "an empty view has no image";
}

TEST_F(ViewRenderingTest, BackdropBlursWhatLiesBeneathIt) {
    // Black on the left, white on the right, a sharp edge at x = 30; the backdrop covers the
    // bottom half only, so the top half shows the edge untouched.
    auto dark = View::create(Rect(0, 0, 30, 60));
    dark->setBackgroundColor(Color(0, 0, 0, 1));
    window->addSubview(dark);
    auto sheet =
        platform::ui::VisualEffectView::create(platform::ui::BlurEffectStyle::Light, Rect(0, 30, 60, 30));
    window->addSubview(sheet);
    auto img = window->renderImage();
    EXPECT_TRUE(near(pixelAt(img, 29.5, 10), 0, 0, 0)) << "above the backdrop the edge stays sharp";
    EXPECT_TRUE(near(pixelAt(img, 30.5, 10), 255, 255, 255));
    Pixel left = pixelAt(img, 29.5, 45), right = pixelAt(img, 30.5, 45);
    Pixel farLeft = pixelAt(img, 2, 45), farRight = pixelAt(img, 58, 45);
    EXPECT_LT(std::abs(left.r - right.r), 40) << "the edge is soft beneath the backdrop";
    EXPECT_GT(farRight.r - farLeft.r, 60) << "far from the edge each side keeps its tone";

    // A change beneath the backdrop repaints the blur across it: the partly repainted frame
    // equals a full render.
    window->renderDirty();
    auto spot = View::create(Rect(40, 50, 4, 4));
    spot->setBackgroundColor(Color(1, 0, 0, 1));
    window->insertSubviewBelow(spot, sheet);
    window->renderDirty();
    auto full = window->renderImage();
    auto fb = window->frameBufferImage();
    ASSERT_EQ(full->byteCount(), fb->byteCount());
    EXPECT_EQ(full->pixels(), fb->pixels());
    // The blur kept from the last frame is the blur made afresh.
    sheet->backdropCache().clear();
    EXPECT_EQ(window->renderImage()->pixels(), full->pixels());
    // A kept blur is not shown once what lies beneath has changed.
    dark->setBackgroundColor(Color(1, 0, 0, 1));
    Pixel recoloured = pixelAt(window->renderImage(), 2, 45);
    EXPECT_GT(recoloured.r - recoloured.g, 60) << "the backdrop follows the red beneath it";
}

// A view changed after it was first shown paints what a view made with the new value
// paints: no kept bitmap shows stale content.
TEST_F(ViewRenderingTest, ChangesAfterAFirstFrameShowInTheNext) {
    using platform_test::solidImage;
    struct Case {
        const char* what;
        std::function<ViewPtr()> make;
        std::function<void(View&)> change;
    };
    auto label = [](const char* text) {
        return [text] {
            auto l = Label::create(text, Rect(4, 4, 50, 24));
            l->setFont(platform::graphics::Font::systemFont(18));
            return ViewPtr(l);
        };
    };
    auto asLabel = [](View& v) -> Label& { return static_cast<Label&>(v); };
    const Case cases[] = {
        {"label text", label("ii"), [&](View& v) { asLabel(v).setText("WW"); }},
        {"label colour", label("WW"), [&](View& v) { asLabel(v).setTextColor(Color(1, 0, 0, 1)); }},
        {"label font", label("WW"),
         [&](View& v) { asLabel(v).setFont(platform::graphics::Font::systemFont(9)); }},
        {"label background", label("WW"), [](View& v) { v.setBackgroundColor(Color(0, 0, 1, 1)); }},
        {"label narrower", label("WWWWW"), [](View& v) { v.setFrame(Rect(4, 4, 20, 24)); }},
        {"image",
         [&] {
             auto iv = ImageView::create(solidImage(4, 4, {255, 0, 0}));
             iv->setFrame(Rect(4, 4, 20, 20));
             return ViewPtr(iv);
         },
         [&](View& v) {
             static_cast<ImageView&>(v).setImage(solidImage(4, 4, {0, 0, 255}));
         }},
        {"drawing resized",
         [] {
             auto sw = make<Swatch>();
             sw->setFrame(Rect(4, 4, 10, 10));
             return ViewPtr(sw);
         },
         [](View& v) { v.setFrame(Rect(4, 4, 30, 20)); }},
        {"cell selected", // a class whose drawing is empty until it is selected
         [] {
             auto cell = TableViewCell::create();
             cell->setFrame(Rect(0, 0, 60, 30));
             return ViewPtr(cell);
         },
         [](View& v) { static_cast<TableViewCell&>(v).setSelected(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto shown = c.make();
        window->addSubview(shown);
        auto before = window->renderImage();
        c.change(*shown);
        auto after = window->renderImage();
        shown->removeFromSuperview();
        auto fresh = c.make();
        c.change(*fresh);
        window->addSubview(fresh);
        auto expected = window->renderImage();
        fresh->removeFromSuperview();
        EXPECT_NE(before->pixels(), expected->pixels()) << "the change shows";
        EXPECT_EQ(after->pixels(), expected->pixels());
    }
}

TEST_F(ViewRenderingTest, MovingFadingOrCoveringAViewDoesNotDrawItAgain) {
    struct CountingLabel : Label {
        int draws = 0;
        void draw(platform::graphics::DrawingContext& ctx, const Rect& rect) override {
            ++draws;
            Label::draw(ctx, rect);
        }
    };
    auto label = make<CountingLabel>();
    label->setText("Kept");
    label->setFrame(Rect(5, 5, 40, 20));
    auto cover = View::create(Rect(0, 0, 20, 20));
    window->addSubview(label);
    window->addSubview(cover);
    window->renderDirty();
    const std::function<void()> changes[] = {
        [&] {
            label->setCenter({30, 30});
        },
        [&] { label->setAlpha(0.5); },
        [&] { label->setTransform(platform::graphics::AffineTransform::rotation(0.3)); },
        [&] { cover->setBackgroundColor(Color(0, 1, 0, 0.5)); },
        [&] { window->bringSubviewToFront(label); },
    };
    for (const auto& change : changes) {
        change();
        window->renderDirty();
        window->renderImage();
    }
    EXPECT_EQ(label->draws, 1);
    label->setText("Changed");
    window->renderImage();
    EXPECT_EQ(label->draws, 2);
}

TEST_F(ViewRenderingTest, KeptBitmapsGoOffScreenAndStayUnderTheCap) {
    const std::size_t base = ViewRenderer::contentBitmapBytes();
    const std::size_t swatchBytes = 40 * 40 * 4; // 20 x 20 points at 2x
    struct Container : View {};                  // draws nothing of its own
    auto container = make<Container>();
    container->setFrame(window->bounds());
    window->addSubview(container);
    auto a = make<Swatch>(), b = make<Swatch>();
    a->setFrame(Rect(0, 0, 20, 20));
    b->setFrame(Rect(30, 30, 20, 20));
    b->colour = Color(0, 0, 1, 1);
    container->addSubview(a);
    container->addSubview(b);
    window->renderImage();
    EXPECT_EQ(ViewRenderer::contentBitmapBytes(), base + 2 * swatchBytes) << "no bitmap for the container";

    // Past the cap the bitmap shown least recently goes; the one on screen stays.
    b->setHidden(true);
    window->renderImage();
    const std::size_t cap = ViewRenderer::contentBitmapCap();
    ViewRenderer::setContentBitmapCap(base + swatchBytes);
    EXPECT_EQ(ViewRenderer::contentBitmapBytes(), base + swatchBytes);
    b->setHidden(false);
    auto img = window->renderImage();
    ViewRenderer::setContentBitmapCap(cap);
    EXPECT_EQ(b->draws, 2) << "drawn again once shown";
    EXPECT_EQ(a->draws, 1);
    EXPECT_TRUE(near(pixelAt(img, 40, 40), 0, 0, 255));
    EXPECT_TRUE(near(pixelAt(img, 10, 10), 255, 0, 0));

    // Leaving the window frees the subtree's bitmaps; coming back draws them again.
    container->removeFromSuperview();
    EXPECT_EQ(ViewRenderer::contentBitmapBytes(), base);
    window->addSubview(container);
    EXPECT_TRUE(near(pixelAt(window->renderImage(), 10, 10), 255, 0, 0));
    EXPECT_EQ(a->draws, 2);
}

} // namespace
} // namespace uitest
