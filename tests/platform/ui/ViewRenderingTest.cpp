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

// The partly repainted frame buffer equals a full render, on an opaque window (whose clear
// is skipped) and on a translucent one (whose clear is not: its background alone would blend
// over the frame before).
TEST_F(ViewRenderingTest, DirtyRegionCoversOnlyTheChange) {
    for (const Color& background : {Color::white(), Color(1, 1, 1, 0.5), Color(0.2, 0.4, 0.6, 0.99)}) {
        SCOPED_TRACE(background.alpha);
        window = Window::create(Rect(0, 0, 60, 60));
        window->setScreenScale(2);
        window->setBackgroundColor(background);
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

        auto full = window->renderImage();
        auto fb = window->frameBufferImage();
        ASSERT_EQ(full->byteCount(), fb->byteCount());
        EXPECT_EQ(full->pixels(), fb->pixels());
    }
}

TEST_F(ViewRenderingTest, ResizingAClippedUnscaledImageRepaintsOnlyBetweenItsEdges) {
    using platform_test::solidImage;
    auto half = ImageView::create(solidImage(40, 40, {255, 0, 0}));
    half->contentMode = ContentMode::Left;
    half->setClipsToBounds(true);
    half->setBackgroundColor(Color(0, 0, 1, 1));
    half->setFrame(Rect(5, 5, 20, 40));
    auto badge = View::create(Rect(2, 2, 6, 6));
    badge->setBackgroundColor(Color(0, 1, 0, 1));
    half->addSubview(badge);
    window->addSubview(half);
    window->renderDirty();
    struct Step {
        Rect frame;
        Rect dirty;
    };
    const Step steps[] = {
        {Rect(5, 5, 30, 40), Rect(25, 5, 10, 40)}, // wider: the strip shown now
        {Rect(5, 5, 12, 40), Rect(17, 5, 18, 40)}, // narrower: the strip it leaves
        {Rect(5, 5, 12, 40), Rect::null()},
    };
    for (const auto& step : steps) {
        half->setFrame(step.frame);
        EXPECT_EQ(window->renderDirty(), step.dirty);
        auto full = window->renderImage();
        EXPECT_EQ(full->pixels(), window->frameBufferImage()->pixels());
    }
    // A placement that follows the size (centred) repaints the whole view.
    half->contentMode = ContentMode::Center;
    half->setFrame(Rect(5, 5, 20, 40));
    EXPECT_EQ(window->renderDirty(), Rect(5, 5, 20, 40));
    EXPECT_EQ(window->renderImage()->pixels(), window->frameBufferImage()->pixels());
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
        {"clipped image resized", // placed without scaling: the same bitmap shows more of it
         [&] {
             auto iv = ImageView::create(solidImage(40, 20, {255, 0, 0}));
             iv->contentMode = ContentMode::Left;
             iv->setClipsToBounds(true);
             iv->setFrame(Rect(4, 4, 10.5, 20));
             return ViewPtr(iv);
         },
         [](View& v) { v.setFrame(Rect(4, 4, 30.25, 30)); }}, // and taller: the image moves down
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

// The largest difference of one channel between two renders of the same size.
int maxChannelDifference(const platform::graphics::ImagePtr& a, const platform::graphics::ImagePtr& b) {
    if (!a || !b || a->byteCount() != b->byteCount()) return 256;
    int most = 0;
    for (std::size_t i = 0; i < a->byteCount(); ++i)
        most = std::max(most, std::abs(int(a->data()[i]) - int(b->data()[i])));
    return most;
}

// Stripes one point wide, alternating red and blue: a resampled bitmap of them shows.
struct Stripes : View {
    int draws = 0;
    void draw(platform::graphics::DrawingContext& ctx, const Rect&) override {
        ++draws;
        const Rect b = bounds();
        for (int i = 0; double(i) < b.width(); ++i) {
            ctx.setFillColor(i % 2 ? Color(0, 0, 1, 1) : Color(1, 0, 0, 1));
            ctx.fillRect(Rect(b.x() + i, b.y(), 1, b.height()));
        }
    }
};

// A view shown smaller than the screen's scale or between pixels keeps its bitmap on the
// window's pixels: the frame shows its drawing as if drawn straight there, not a resample of
// a bitmap painted at another scale; frames that paint over it again composite it as it is,
// and a move between pixels resamples it until the move ends, when it is drawn once more.
TEST_F(ViewRenderingTest, KeptBitmapsLieOnTheWindowsPixels) {
    auto stripes = make<Stripes>();
    stripes->setFrame(Rect(0, 0, 20, 20));
    stripes->setCenter({30.3, 30.15});
    stripes->setTransform(platform::graphics::AffineTransform::scale(0.75, 0.75));
    auto neighbour = View::create(Rect(0, 0, 10, 10));
    window->addSubview(stripes);
    window->addSubview(neighbour);
    window->renderDirty();
    auto expected = [&] {
        auto ctx = platform::graphics::DrawingContext::createImageContext({60, 60}, false, 2);
        ctx->setFillColor(Color::white());
        ctx->fillRect(Rect(0, 0, 60, 60));
        const Point c = stripes->center();
        ctx->translate(c.x, c.y);
        ctx->scaleBy(0.75, 0.75);
        ctx->translate(-10, -10);
        auto drawing = make<Stripes>();
        drawing->setFrame(Rect(0, 0, 20, 20));
        drawing->draw(*ctx, drawing->bounds());
        return ctx->makeImage();
    };
    EXPECT_LE(maxChannelDifference(window->frameBufferImage(), expected()), 3);
    EXPECT_EQ(stripes->draws, 1);

    neighbour->setBackgroundColor(Color(0, 1, 0, 1)); // a repaint over a still view
    neighbour->setFrame(Rect(18, 18, 10, 10));
    window->renderDirty();
    neighbour->setHidden(true);
    window->renderDirty();
    EXPECT_EQ(stripes->draws, 1);
    EXPECT_LE(maxChannelDifference(window->frameBufferImage(), expected()), 3);

    for (int i = 1; i <= 3; ++i) {
        stripes->setCenter({30.3 + 0.3 * i, 30.15});
        window->renderDirty();
    }
    EXPECT_EQ(stripes->draws, 1) << "resampled while it moves";
    window->renderDirty();
    EXPECT_EQ(stripes->draws, 2) << "drawn on its pixels where the move ended";
    EXPECT_TRUE(window->renderDirty().isNull());
    EXPECT_LE(maxChannelDifference(window->frameBufferImage(), expected()), 3);
}

// An opaque view hides what it covers wholly: that is not drawn again beneath it.
TEST_F(ViewRenderingTest, WhatAnOpaqueViewCoversIsNotDrawn) {
    auto under = make<Swatch>(), partly = make<Swatch>();
    under->setFrame(Rect(10, 10, 10, 10));
    partly->setFrame(Rect(25, 10, 10, 10));
    auto cover = View::create(Rect(5, 5, 25, 25));
    cover->setBackgroundColor(Color(0, 0, 1, 1));
    for (auto& v : std::initializer_list<ViewPtr>{under, partly, cover})
        window->addSubview(v);
    window->renderDirty();
    EXPECT_EQ(under->draws, 0);
    EXPECT_EQ(partly->draws, 1);
    under->setNeedsDisplay();
    partly->setNeedsDisplay();
    window->renderDirty();
    EXPECT_EQ(under->draws, 0);
    EXPECT_EQ(partly->draws, 2);
    EXPECT_TRUE(near(pixelAt(window->frameBufferImage(), 32, 15), 255, 0, 0)) << "the part left uncovered";
    // Once the cover lets anything through, what lies beneath shows.
    const std::function<void()> uncovers[] = {[&] { cover->setAlpha(0.5); },
                                              [&] { cover->setCornerRadius(4); },
                                              [&] { cover->setBackgroundColor(Color(0, 0, 1, 0.5)); }};
    for (const auto& uncover : uncovers) {
        const bool rounded = &uncover == &uncovers[1];
        cover->setAlpha(1), cover->setCornerRadius(0), cover->setBackgroundColor(Color(0, 0, 1, 1));
        window->renderDirty();
        uncover();
        window->renderDirty();
        EXPECT_LE(maxChannelDifference(window->frameBufferImage(), window->renderImage()), 0);
        auto img = window->renderImage();
        if (!rounded) {
            EXPECT_GT(pixelAt(img, 15, 15).r, 60) << "the swatch shows through";
        }
    }
    EXPECT_EQ(under->draws, 1);
}

// An opaque view hides only the views before it: among siblings, each is hidden by the opaque
// ones after it, never by itself or one before it, at any depth of nesting.
TEST_F(ViewRenderingTest, AnOpaqueViewHidesOnlyTheViewsPaintedBeforeIt) {
    auto group = View::create(Rect(0, 0, 40, 40));
    auto under = make<Swatch>(), above = make<Swatch>(), nested = make<Swatch>();
    under->setFrame(Rect(10, 10, 5, 5));
    above->setFrame(Rect(20, 10, 5, 5));
    auto cover = View::create(Rect(5, 5, 25, 25));
    cover->setBackgroundColor(Color(0, 0, 1, 1));
    auto inner = View::create(Rect(0, 0, 20, 20)); // within the cover, after it
    inner->setBackgroundColor(Color(0, 1, 0, 1));
    nested->setFrame(Rect(2, 2, 5, 5));
    inner->addSubview(nested);
    auto elsewhere = View::create(Rect(32, 32, 5, 5)); // opaque, over nothing of the others
    elsewhere->setBackgroundColor(Color(0, 0, 0, 1));
    for (auto& v : std::initializer_list<ViewPtr>{under, cover, above, inner, elsewhere})
        group->addSubview(v);
    window->addSubview(group);
    window->renderDirty();
    EXPECT_EQ(under->draws, 0);
    EXPECT_EQ(above->draws, 1);
    EXPECT_EQ(nested->draws, 1);
    const auto img = window->frameBufferImage();
    EXPECT_TRUE(near(pixelAt(img, 22, 12), 255, 0, 0)) << "the swatch above the cover";
    EXPECT_TRUE(near(pixelAt(img, 27, 27), 0, 0, 255)) << "the cover";
    EXPECT_TRUE(near(pixelAt(img, 3, 3), 255, 0, 0)) << "the swatch in the view over the cover";
    EXPECT_TRUE(near(pixelAt(img, 15, 15), 0, 255, 0)) << "the view over the cover";
    EXPECT_LE(maxChannelDifference(img, window->renderImage()), 0);
}

// Two changes far apart repaint those two places, not what lies between them, and the frame
// is the same as a full render; overlapping changes are repainted as one.
TEST_F(ViewRenderingTest, ChangesFarApartRepaintOnlyThemselves) {
    struct Presenting : Swatch {
        bool drawsFrameDirectly() const override { return true; }
    };
    auto corner = make<Swatch>(), opposite = make<Swatch>();
    auto between = make<Presenting>(); // painted anew on every repaint of its pixels
    corner->setFrame(Rect(1, 1, 6, 6));
    between->setFrame(Rect(15, 15, 10, 10));
    opposite->setFrame(Rect(33, 33, 6, 6));
    for (auto& v : std::initializer_list<ViewPtr>{corner, between, opposite})
        window->addSubview(v);
    window->renderDirty();
    corner->colour = Color(0, 1, 0, 1);
    corner->setNeedsDisplay();
    opposite->colour = Color(0, 0, 1, 1);
    opposite->setNeedsDisplay();
    EXPECT_EQ(window->pendingDirtyParts().size(), 2u);
    window->renderDirty();
    EXPECT_LE(maxChannelDifference(window->frameBufferImage(), window->renderImage()), 0);
    // What lies between keeps its pixels: a colour it would paint now does not show.
    between->colour = Color(1, 1, 0, 1);
    corner->setNeedsDisplay();
    opposite->setNeedsDisplay();
    window->renderDirty();
    EXPECT_TRUE(near(pixelAt(window->frameBufferImage(), 20, 20), 255, 0, 0));
    // A mark over both joins them into one part, which repaints what lies between.
    corner->setNeedsDisplay();
    opposite->setNeedsDisplay();
    window->addDirtyRect(Rect(5, 5, 30, 30));
    EXPECT_EQ(window->pendingDirtyParts().size(), 1u);
    window->renderDirty();
    EXPECT_TRUE(near(pixelAt(window->frameBufferImage(), 20, 20), 255, 255, 0));
}

// More separate changes in one frame than the window keeps apart are repainted as one area
// that holds them all: every one shows its new colour.
TEST_F(ViewRenderingTest, MoreChangesThanTheWindowKeepsApartAllShow) {
    std::vector<std::shared_ptr<Swatch>> swatches;
    for (int i = 0; i < 9; ++i) {
        auto s = make<Swatch>();
        s->setFrame(Rect(2 + 20 * (i % 3), 2 + 20 * (i / 3), 6, 6));
        window->addSubview(s);
        swatches.push_back(s);
    }
    window->renderDirty();
    for (auto& s : swatches) {
        s->colour = Color(0, 0, 1, 1);
        s->setNeedsDisplay();
    }
    window->renderDirty();
    const auto img = window->frameBufferImage();
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(near(pixelAt(img, 5 + 20 * (i % 3), 5 + 20 * (i / 3)), 0, 0, 255)) << "swatch " << i;
    EXPECT_LE(maxChannelDifference(img, window->renderImage()), 0);
}

// A view whose drawing is a frame presented anew each time keeps no bitmap of it: it draws
// straight into the window's frame on each repaint.
TEST_F(ViewRenderingTest, AViewShowingPresentedFramesDrawsStraightIntoTheWindow) {
    struct Presenting : Swatch {
        bool drawsFrameDirectly() const override { return true; }
    };
    auto view = make<Presenting>();
    view->setFrame(Rect(10.25, 10, 20, 20));
    window->addSubview(view);
    const std::size_t before = ViewRenderer::contentBitmapBytes();
    window->renderDirty();
    EXPECT_EQ(ViewRenderer::contentBitmapBytes(), before);
    EXPECT_EQ(view->draws, 1);
    view->colour = Color(0, 1, 0, 1);
    view->setNeedsDisplay();
    window->renderDirty();
    EXPECT_EQ(view->draws, 2);
    EXPECT_TRUE(near(pixelAt(window->frameBufferImage(), 20, 20), 0, 255, 0));
    EXPECT_LE(maxChannelDifference(window->frameBufferImage(), window->renderImage()), 0);
    EXPECT_EQ(ViewRenderer::contentBitmapBytes(), before);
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

// A card: a rounded background, a swatch and a label.
struct Card {
    ViewPtr root;
    std::shared_ptr<Swatch> swatch;
    std::shared_ptr<Label> label;
};

Card makeCard() {
    Card c;
    c.root = View::create(Rect(8, 8, 36, 36));
    c.root->setBackgroundColor(Color(0.9, 0.9, 0.6, 1));
    c.root->setCornerRadius(5);
    c.swatch = make<Swatch>();
    c.swatch->setFrame(Rect(3, 3, 14, 14));
    c.label = Label::create("Ab", Rect(2, 18, 32, 16));
    c.label->setFont(platform::graphics::Font::systemFont(12));
    c.root->addSubview(c.swatch);
    c.root->addSubview(c.label);
    return c;
}

// The window painted with no subtree kept as a bitmap: what the kept bitmaps must show.
platform::graphics::ImagePtr renderWithoutLayers(Window& w) {
    ViewRenderer::setLayerBitmapCap(0);
    auto img = w.renderImage();
    ViewRenderer::setLayerBitmapCap(ViewRenderer::kDefaultLayerBitmapCap);
    return img;
}

// Paints frames as a window host does until `card` is composited from its bitmap: a still
// subtree painted again (here because it moved) is kept.
void paintUntilKept(Window& w, Card& card) {
    w.renderDirty();
    card.root->setCenter(card.root->center() + Point{1, 0});
    w.renderDirty();
}

TEST_F(ViewRenderingTest, AStillSubtreeIsCompositedFromItsBitmapWhileItMovesFadesOrTurns) {
    const std::size_t base = ViewRenderer::layerBitmapBytes();
    Card card = makeCard();
    window->addSubview(card.root);
    paintUntilKept(*window, card);
    EXPECT_GT(ViewRenderer::layerBitmapBytes(), base);
    const std::function<void()> changes[] = {
        [&] {
            card.root->setCenter(card.root->center() + Point{3, 2});
        }, // whole pixels
        [&] {
            card.root->setCenter(card.root->center() + Point{0.3, 0.7});
        }, // between pixels
        [&] { card.root->setAlpha(0.5); },
        [&] { card.root->setTransform(platform::graphics::AffineTransform::rotation(0.2)); },
    };
    for (const auto& change : changes) {
        change();
        window->renderDirty(); // the frame that shows the change (moved bitmaps may be resampled)
        window->renderDirty(); // the frame after it stops, on the pixels again
        EXPECT_LE(maxChannelDifference(window->frameBufferImage(), window->renderImage()), 0)
            << "the frame buffer equals a full render once the subtree stops";
    }
    EXPECT_EQ(card.swatch->draws, 1) << "no drawing again for a move, a fade or a turn";
    EXPECT_LE(maxChannelDifference(window->frameBufferImage(), renderWithoutLayers(*window)), 2)
        << "the bitmap shows what painting the subtree shows";

    card.root->removeFromSuperview();
    EXPECT_EQ(ViewRenderer::layerBitmapBytes(), base) << "the bitmap goes with the window";
}

TEST_F(ViewRenderingTest, AReusedBitmapShowsNothingOfItsLastPicture) {
    // The first card is kept, then removed (its bitmap given up); a card of the same size with
    // no background, its corners see-through, is kept next (freed memory is often handed out
    // again at once).
    Card first = makeCard();
    window->addSubview(first.root);
    paintUntilKept(*window, first);
    const Point at = first.root->center();
    first.root->removeFromSuperview();
    window->renderDirty();
    Card second = makeCard();
    second.root->setBackgroundColor(std::nullopt);
    second.swatch->setFrame(Rect(19, 19, 14, 14)); // not where the first card's swatch was
    second.root->setCenter(at - Point{1, 0});
    window->addSubview(second.root);
    paintUntilKept(*window, second);
    window->renderDirty();
    EXPECT_LE(maxChannelDifference(window->frameBufferImage(), renderWithoutLayers(*window)), 2)
        << "the second bitmap shows only what painting its subtree shows";

    // The same card's subtree changed within the same extent: its bitmap is painted again,
    // and the swatch's old place is see-through once more. (The comparison above dropped
    // every bitmap: the card is kept again first.)
    paintUntilKept(*window, second);
    window->renderDirty();
    second.swatch->setFrame(Rect(3, 3, 14, 14));
    window->renderDirty();
    window->renderDirty();
    EXPECT_LE(maxChannelDifference(window->frameBufferImage(), renderWithoutLayers(*window)), 2)
        << "a bitmap painted again keeps nothing of its last picture";
}

TEST_F(ViewRenderingTest, ASubtreeCutByAClipBetweenPixelsShowsItsEdgesOnce) {
    auto frame = View::create(Rect(4.3, 4.3, 40.4, 40.4));
    frame->setClipsToBounds(true);
    frame->setCornerRadius(8);
    window->addSubview(frame);
    Card card = makeCard();
    card.root->setFrame(frame->bounds()); // its rounded edges on the clip's
    card.root->setCornerRadius(8);
    card.root->setClipsToBounds(true);
    frame->addSubview(card.root);
    window->renderDirty();
    for (int i = 0; i < 3; ++i) {
        card.root->setAlpha(0.9 + 0.05 * i);
        window->renderDirty();
    }
    EXPECT_LE(maxChannelDifference(window->frameBufferImage(), renderWithoutLayers(*window)), 2);
}

TEST_F(ViewRenderingTest, ChangesInsideAKeptSubtreeShowInTheNextFrame) {
    struct Case {
        const char* what;
        std::function<void(Card&)> change;
    };
    const Case cases[] = {
        {"own drawing",
         [](Card& c) {
             c.swatch->colour = Color(0, 0, 1, 1);
             c.swatch->setNeedsDisplay();
         }},
        {"label text", [](Card& c) { c.label->setText("Zz"); }},
        {"subview moved",
         [](Card& c) {
             c.swatch->setCenter({25, 10});
         }},
        {"subview faded", [](Card& c) { c.swatch->setAlpha(0.3); }},
        {"subview hidden", [](Card& c) { c.label->setHidden(true); }},
        {"subview removed", [](Card& c) { c.swatch->removeFromSuperview(); }},
        {"subview added",
         [](Card& c) {
             auto dot = View::create(Rect(20, 4, 8, 8));
             dot->setBackgroundColor(Color(0, 0.6, 0, 1));
             c.root->addSubview(dot);
         }},
        {"grandchild added",
         [](Card& c) {
             auto dot = View::create(Rect(1, 1, 6, 6));
             dot->setBackgroundColor(Color(0, 0.6, 0, 1));
             c.label->addSubview(dot);
         }},
        {"subviews reordered", [](Card& c) { c.root->sendSubviewToBack(c.label); }},
        {"background", [](Card& c) { c.root->setBackgroundColor(Color(0.2, 0.2, 0.9, 1)); }},
        {"border", [](Card& c) { c.root->setBorderWidth(2); }},
        {"scrolled", [](Card& c) { c.root->setBounds(Rect(4, 6, 36, 36)); }},
        {"resized", [](Card& c) { c.root->setFrame(Rect(6, 6, 44, 30)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t base = ViewRenderer::layerBitmapBytes();
        Card card = makeCard();
        window->addSubview(card.root);
        paintUntilKept(*window, card);
        ASSERT_GT(ViewRenderer::layerBitmapBytes(), base);
        c.change(card);
        window->renderDirty();
        EXPECT_LE(maxChannelDifference(window->frameBufferImage(), renderWithoutLayers(*window)), 2);
        card.root->removeFromSuperview();
    }
}

TEST_F(ViewRenderingTest, AnimationsOfAKeptSubtreeAndInsideItShow) {
    Card card = makeCard();
    window->addSubview(card.root);
    paintUntilKept(*window, card);
    View::animateWithDuration(1, 0, AnimationOptionCurveLinear, [&] { card.root->setAlpha(0); });
    advance(0.5);
    window->renderDirty();
    auto half = window->frameBufferImage();
    EXPECT_LE(maxChannelDifference(half, renderWithoutLayers(*window)), 2);
    const Pixel p = pixelAt(half, card.root->frame().x() + 10, card.root->frame().y() + 10);
    EXPECT_NEAR(p.g, 128, 16) << "the swatch half faded over white";
    advance(0.6);
    window->renderDirty();

    card.root->setAlpha(1);
    window->renderDirty();
    View::animateWithDuration(1, 0, AnimationOptionCurveLinear, [&] { card.swatch->setCenter({25, 25}); });
    for (int frame = 0; frame < 3; ++frame) {
        advance(0.25);
        window->renderDirty();
        EXPECT_LE(maxChannelDifference(window->frameBufferImage(), renderWithoutLayers(*window)), 2)
            << "the swatch on its way at frame " << frame;
    }
}

TEST_F(ViewRenderingTest, KeptSubtreesStayUnderTheirCap) {
    const std::size_t base = ViewRenderer::layerBitmapBytes();
    Card a = makeCard(), b = makeCard(); // apart, so that a frame can show only one of them
    a.root->setFrame(Rect(1, 1, 18, 18));
    b.root->setFrame(Rect(40, 40, 18, 18));
    window->addSubview(a.root);
    window->addSubview(b.root);
    window->renderDirty();
    a.root->setCenter(a.root->center() + Point{1, 1});
    b.root->setCenter(b.root->center() + Point{1, 1});
    window->renderDirty();
    const std::size_t both = ViewRenderer::layerBitmapBytes() - base;
    ASSERT_GT(both, 0u);

    // Past the cap the one shown least recently goes; the frame still shows both.
    ViewRenderer::setLayerBitmapCap(base + both / 2 + both / 4);
    a.root->setCenter(a.root->center() + Point{1, 1});
    window->renderDirty();
    EXPECT_LE(ViewRenderer::layerBitmapBytes(), base + both / 2 + both / 4);
    ViewRenderer::setLayerBitmapCap(ViewRenderer::kDefaultLayerBitmapCap);
    EXPECT_LE(maxChannelDifference(window->frameBufferImage(), renderWithoutLayers(*window)), 2);
}

// Faded, masked and shadowed subtrees painted through an offscreen group, in a frame that
// repaints only what changed: every frame must equal a full render of the window, whether
// the views sit on whole pixels, between them or turned.
TEST_F(ViewRenderingTest, PartialRepaintsOfGroupedSubtreesEqualAFullRender) {
    ViewRenderer::setLayerBitmapCap(0); // every subtree painted, none composited from a bitmap
    auto faded = View::create(Rect(6.5, 6.25, 22, 18));
    faded->setBackgroundColor(Color(0.2, 0.4, 0.9, 1));
    faded->setCornerRadius(4);
    faded->setAlpha(0.6);
    faded->shadow.opacity = 0.5;
    faded->shadow.radius = 2;
    auto spill = make<Swatch>(); // past the faded view's bounds, which do not clip
    spill->setFrame(Rect(15, 10, 12, 12));
    faded->addSubview(spill);
    auto masked = View::create(Rect(30, 30, 24, 24));
    masked->setBackgroundColor(Color(0, 0.8, 0.2, 1));
    auto dot = View::create(Rect(4, 4, 12, 12));
    dot->setBackgroundColor(Color::black());
    dot->setCornerRadius(6);
    masked->maskView = dot;
    auto inner = View::create(Rect(10, 2, 10, 30));
    inner->setBackgroundColor(Color(0.9, 0.1, 0.1, 1));
    masked->addSubview(inner);
    auto wide = View::create(Rect(0, 48, 60, 8)); // a neighbour the small repaints must not touch
    wide->setBackgroundColor(Color(0.5, 0.5, 0.1, 1));
    for (auto& v : {wide, faded, masked})
        window->addSubview(v);
    window->renderDirty();
    EXPECT_TRUE(near(pixelAt(window->frameBufferImage(), 31, 20), 255, 102, 102))
        << "a subview past its faded parent's bounds shows, faded";

    const std::function<void()> steps[] = {
        [&] {
            faded->setCenter(faded->center() + Point{3, 2});
        },
        [&] {
            faded->setCenter(faded->center() + Point{0.35, -0.6});
        },
        [&] { faded->setAlpha(0.3); },
        [&] { faded->setTransform(platform::graphics::AffineTransform::rotation(0.3)); },
        [&] {
            spill->colour = Color(0, 0, 0, 1);
            spill->setNeedsDisplay();
        },
        [&] {
            masked->setCenter(masked->center() + Point{-2.5, -1.25});
        },
        [&] { masked->setAlpha(0.7); },
        [&] {
            inner->setCenter(inner->center() + Point{4, 0});
        },
        [&] { masked->setTransform(platform::graphics::AffineTransform::rotation(-0.4)); },
        [&] { faded->setHidden(true); },
    };
    int i = 0;
    for (const auto& step : steps) {
        step();
        window->renderDirty();
        // Edges of a turned shape cut by the repainted area may round one level apart.
        const int tolerance = i < 3 ? 0 : 1;
        EXPECT_LE(maxChannelDifference(window->frameBufferImage(), window->renderImage()), tolerance)
            << "step " << i;
        ++i;
    }
    ViewRenderer::setLayerBitmapCap(ViewRenderer::kDefaultLayerBitmapCap);
}

} // namespace
} // namespace uitest
