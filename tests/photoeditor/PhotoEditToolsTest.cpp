// The curves, vignette and lens-blur tools of the photo editor: the curve grid's geometry
// and drawing, the circle handle, the two circle tools' geometry (through a canvas whose
// photo container carries a fit-down scale), their sliders, reset and restore.

#include "photoeditor/CurveTuneManager.h"
#include "photoeditor/CurveView.h"
#include "photoeditor/LensBlurManager.h"
#include "photoeditor/PECircleView.h"
#include "photoeditor/PEGaussianSelectiveBlurFilter.h"
#include "photoeditor/PETabToolbar.h"
#include "photoeditor/PEVignetteFilter.h"
#include "photoeditor/VignetteManager.h"

#include "platform/gl/filters/ToneCurve.h"
#include "platform/gl/filters/ToneCurveFilter.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/ui/ViewRenderer.h"
#include "ui/VRNColor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace tintora {
namespace {

namespace ui = platform::ui;
using platform::graphics::Point;

class RecordingCurveDelegate : public CurveGridDelegate {
public:
    void toneCurveDidChange(const std::vector<Point>& points) override { reports.push_back(points); }
    std::vector<std::vector<Point>> reports;
};

TEST(CurveView, PointAndViewMappingKeepsAFourPointInset) {
    auto v = CurveView::create(ui::Rect(0, 0, 208, 108));
    struct Case {
        Point curve, view;
    } cases[] = {{{0, 0}, {4, 104}}, {{1, 1}, {204, 4}}, {{0.5, 0.5}, {104, 54}}, {{-1, 2}, {4, 4}}};
    for (const auto& c : cases) {
        const auto p = v->convertVectorPointToViewPoint(c.curve);
        EXPECT_NEAR(p.x, c.view.x, 1e-9);
        EXPECT_NEAR(p.y, c.view.y, 1e-9);
    }
    // A point view sits centred on its curve point.
    v->setPoints({{0, 0}, {0.25, 0.25}, {0.5, 0.75}}, 0);
    EXPECT_NEAR(v->curves()[0].curvePoints[2]->center().x, 104, 1e-9);
    EXPECT_NEAR(v->curves()[0].curvePoints[2]->center().y, 4 + 0.25 * 100, 1e-9);
}

TEST(CurveView, ADraggedPointIsFlippedClampedAndKeptBetweenItsNeighbours) {
    auto v = CurveView::create(ui::Rect(0, 0, 200, 200));
    const double gap = platform::gl::ToneCurve::kMinimumGap;
    struct Case {
        Point fraction;
        int index;
        Point want;
    } cases[] = {
        {{0.5, 0.3}, 2, {0.5, 0.7}},        // y downward in, upward stored
        {{0.9, 0.5}, 2, {0.75 - gap, 0.5}}, // cannot pass the next point
        {{0.1, 0.5}, 2, {0.25 + gap, 0.5}}, // nor the previous one
        {{0.4, -0.5}, 2, {0.4, 1}},         // above the grid: top edge
        {{0.4, 1.5}, 2, {0.4, 0}},          // below: bottom edge
        {{-0.3, 0.6}, 0, {0, 0.4}},         // first point: left edge
        {{0.5, 0.4}, 4, {0.75 + gap, 0.6}}, // last point stays right of its neighbour
        {{1.4, 0.4}, 4, {1, 0.6}},          // and inside the grid
    };
    for (const auto& c : cases) {
        v->resetPoints();
        v->setControlPoint(c.fraction, c.index, 0);
        const auto p = v->getVectorPointForCurveIndex(0, c.index);
        EXPECT_NEAR(p.x, c.want.x, 1e-9) << c.index;
        EXPECT_NEAR(p.y, c.want.y, 1e-9) << c.index;
        EXPECT_TRUE(platform::gl::ToneCurve::make({{v->pointsOfCurve(0)[0].x, v->pointsOfCurve(0)[0].y},
                                                   {v->pointsOfCurve(0)[1].x, v->pointsOfCurve(0)[1].y},
                                                   {v->pointsOfCurve(0)[2].x, v->pointsOfCurve(0)[2].y},
                                                   {v->pointsOfCurve(0)[3].x, v->pointsOfCurve(0)[3].y},
                                                   {v->pointsOfCurve(0)[4].x, v->pointsOfCurve(0)[4].y}}))
            << "the points stay a valid curve";
    }
    v->setControlPoint({0.5, 0.5}, 5, 0); // out of range: ignored
    v->setControlPoint({0.5, 0.5}, -1, 0);
}

// With the translation limit on, a point keeps 0.2 from its neighbours in x and the end
// points take no touch; off (the editor's setting), all five are draggable.
TEST(CurveView, TheTranslationLimitKeepsPointsApartAndPinsTheEnds) {
    auto v = CurveView::create(ui::Rect(0, 0, 200, 200));
    EXPECT_FALSE(v->pointTranslationLimit);
    v->setUserInteractionEnabled(true, 0);
    for (const auto& p : v->curves()[0].curvePoints)
        EXPECT_TRUE(p->userInteractionEnabled);
    v->pointTranslationLimit = true;
    v->setUserInteractionEnabled(true, 0);
    const auto& points = v->curves()[0].curvePoints;
    EXPECT_FALSE(points.front()->userInteractionEnabled);
    EXPECT_FALSE(points.back()->userInteractionEnabled);
    EXPECT_TRUE(points[2]->userInteractionEnabled);
    v->setControlPoint({0.9, 0.5}, 2, 0); // next point at 0.75: held at 0.55
    EXPECT_NEAR(v->getVectorPointForCurveIndex(0, 2).x, 0.55, 1e-9);
    v->setControlPoint({0.1, 0.5}, 2, 0); // previous point at 0.25: held at 0.45
    EXPECT_NEAR(v->getVectorPointForCurveIndex(0, 2).x, 0.45, 1e-9);
}

TEST(CurveView, HitTestTakesTheTopMostInteractiveVisiblePointWithinItsTouchSquare) {
    auto v = CurveView::create(ui::Rect(0, 0, 300, 300));
    v->setUserInteractionEnabled(true, 0);
    v->setUserInteractionEnabled(false, 1);
    const auto mid = v->curves()[0].curvePoints[2];
    const auto c = mid->center();
    // Up to 40 pt either way; where the squares overlap the later (upper) point wins.
    EXPECT_EQ(v->hitTest({c.x - 39, c.y + 39}, nullptr), mid);
    EXPECT_EQ(v->hitTest({c.x - 41, c.y + 41}, nullptr), v->curves()[0].curvePoints[1]);
    EXPECT_EQ(v->hitTest({c.x + 39, c.y - 39}, nullptr), v->curves()[0].curvePoints[3]);
    // Curve 1's points lie on top but are not interactive; hidden points take nothing either.
    v->setUserInteractionEnabled(true, 1);
    EXPECT_EQ(v->hitTest(c, nullptr), v->curves()[1].curvePoints[2]);
    v->setCurveIsVisible(false, 1);
    EXPECT_EQ(v->hitTest(c, nullptr), mid);
    v->setHidden(true);
    EXPECT_EQ(v->hitTest(c, nullptr), nullptr);
}

TEST(CurveView, ResetReportsTheFiveIdentityPointsAndTheDrawnCurveIsTheAppliedOne) {
    auto v = CurveView::create(ui::Rect(0, 0, 200, 200));
    RecordingCurveDelegate d;
    v->setCurveGirdDelegate(&d);
    v->setControlPoint({0.2, 0.6}, 0, 0);
    v->setControlPoint({0.5, 0.3}, 2, 0);
    v->setControlPoint({0.8, 0.4}, 4, 0);
    const auto pts = v->pointsOfCurve(0);
    std::vector<platform::gl::ToneCurve::Point> engine;
    for (const auto& p : pts)
        engine.push_back({p.x, p.y});
    const auto curve = platform::gl::ToneCurve::make(engine);
    ASSERT_TRUE(curve);
    const auto line = v->curvePolyline(0);
    ASSERT_EQ(line.size(), 102u);
    // Flat from the left edge at the first point's height, flat to the right at the last's.
    EXPECT_NEAR(line.front().x, 4, 1e-9);
    EXPECT_NEAR(line.front().y, v->convertVectorPointToViewPoint({0, 0.4}).y, 1e-9);
    EXPECT_NEAR(line.back().x, 196, 1e-9);
    EXPECT_NEAR(line.back().y, v->convertVectorPointToViewPoint({1, 0.6}).y, 1e-9);
    // At x = 0.5 the drawn line passes through the filter's curve.
    const double vx = v->convertVectorPointToViewPoint({0.5, 0}).x;
    for (std::size_t i = 1; i < line.size(); ++i)
        if (line[i - 1].x <= vx && line[i].x >= vx) {
            const double t = (vx - line[i - 1].x) / std::max(1e-9, line[i].x - line[i - 1].x);
            const double y = line[i - 1].y + t * (line[i].y - line[i - 1].y);
            EXPECT_NEAR(y, v->convertVectorPointToViewPoint({0.5, curve->valueAt(0.5)}).y, 1.0);
            break;
        }
    v->resetPoints();
    ASSERT_EQ(d.reports.size(), 1u);
    EXPECT_EQ(d.reports[0], Curve::getCurveDefaultPoints());
    EXPECT_EQ(v->pointsOfCurve(1), Curve::getCurveDefaultPoints());
}

// A control point's dot casts a soft black shadow one point down and to the right.
TEST(CurveView, AControlPointsDotCastsAShadowDownAndToTheRight) {
    auto v = CurveView::create(ui::Rect(0, 0, 200, 200));
    auto point = v->curves()[0].curvePoints[2];
    const auto drawn = ui::ViewRenderer::snapshot(*point, 2);
    ASSERT_TRUE(drawn);
    // The dot (diameter 10) is centred in the 80-point square: its edges are at 35 and 45.
    const auto alphaAt = [&](double x, double y) { return int(drawn->pixelAt(int(x * 2), int(y * 2))[3]); };
    EXPECT_EQ(alphaAt(40, 40), 255);
    for (auto [below, above] : {std::pair{ui::Point{46.5, 40}, ui::Point{33.5, 40}},
                                std::pair{ui::Point{40, 46.5}, ui::Point{40, 33.5}}}) {
        EXPECT_GT(alphaAt(below.x, below.y), 20) << "the shadow";
        EXPECT_GT(alphaAt(below.x, below.y), alphaAt(above.x, above.y) + 10) << "offset by (1, 1)";
    }
    const std::uint8_t* shade = drawn->pixelAt(int(46.5 * 2), 80);
    EXPECT_LT(std::max({shade[0], shade[1], shade[2]}), 5) << "black";
}

// Redraws copy kept bitmaps of the grid and of the curves that did not move; every redraw
// must give the bytes of everything drawn in place: at each scale, whichever curve moves,
// after colour and visibility changes, and in a rectangle that is not whole pixels (which
// draws in place).
TEST(CurveView, RedrawsWithTheKeptGridMatchTheGridDrawnInPlaceByteForByte) {
    namespace gfx = platform::graphics;
    struct Case {
        double side, scale;
    };
    for (const Case c : {Case{335, 3}, Case{200, 2}, Case{121, 1}, Case{100.5, 3}}) {
        SCOPED_TRACE(::testing::Message() << c.side << " pt at scale " << c.scale);
        std::shared_ptr<CurveView> views[2];
        for (auto& v : views) {
            v = CurveView::create(ui::Rect(0, 0, c.side, c.side));
            v->setCurveColor(gfx::Color(1, 1, 1, 0.6), 0);
            v->setCurveIsVisible(true, 1);
            v->setCurveColor(gfx::Color(0.3, 0.7, 0.3, 0.6), 1);
        }
        views[1]->cachesGrid = false;
        const auto render = [&](CurveView& v) {
            auto ctx = gfx::DrawingContext::createImageContext({c.side, c.side}, false, c.scale);
            v.draw(*ctx, v.bounds());
            const auto* px = ctx->pixelData();
            return std::vector<std::uint8_t>(px, px + std::size_t(ctx->bytesPerRow()) * ctx->pixelHeight());
        };
        const auto both = [&](auto&& change) {
            for (auto& v : views)
                change(*v);
            const auto kept = render(*views[0]), inPlace = render(*views[1]);
            EXPECT_EQ(kept, inPlace);
            EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [](std::uint8_t b) { return b != 0; }));
        };
        both([](CurveView&) {});
        both([](CurveView& v) { v.setControlPoint({0.5, 0.25}, 2, 1); });
        both([](CurveView& v) { v.setControlPoint({0.5, 0.4}, 2, 1); });
        both([](CurveView& v) { v.setControlPoint({0.3, 0.8}, 1, 0); });
        both([](CurveView& v) { v.setCurveColor(gfx::Color(0.9, 0.2, 0.2, 0.6), 1); });
        both([](CurveView& v) { v.gridColor = gfx::Color(1, 0.8, 0.2, 0.7); });
        both([](CurveView& v) { v.setCurveIsVisible(false, 0); });
        both([](CurveView& v) { v.setControlPoint({0.6, 0.5}, 2, 1); });
    }
    // Through the view renderer, as the screen shows it.
    auto kept = CurveView::create(ui::Rect(0, 0, 150, 150));
    auto inPlace = CurveView::create(ui::Rect(0, 0, 150, 150));
    inPlace->cachesGrid = false;
    for (int round = 0; round < 2; ++round) {
        for (auto* v : {&kept, &inPlace}) {
            (*v)->setControlPoint({0.5, 0.3 + 0.2 * round}, 2, 0);
            (*v)->setNeedsDisplay();
        }
        const auto a = ui::ViewRenderer::snapshot(*kept, 2), b = ui::ViewRenderer::snapshot(*inPlace, 2);
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->pixelWidth(), b->pixelWidth());
        EXPECT_EQ(0, std::memcmp(a->data(), b->data(), std::size_t(a->pixelWidth()) * a->pixelHeight() * 4));
    }
}

TEST(PECircleView, MiddleRingAndTheCentreDotLimit) {
    auto h = PECircleView::initWithOuterCircleInFrame(ui::Rect(0, 0, 100, 100), 40);
    EXPECT_EQ(h->numberOfCircle, 2);
    EXPECT_DOUBLE_EQ(h->midCircleRect().width(), 60);
    EXPECT_DOUBLE_EQ(h->midCircleRect().midX(), 50);
    for (double w : {20.0, 59.0, 60.0})
        EXPECT_TRUE(h->isCenterAndMidCircleWidthSameForOuterRectSize({w, w})) << w;
    EXPECT_FALSE(h->isCenterAndMidCircleWidthSameForOuterRectSize({61, 61}));
    // Drawn: rings while selected, only the dot when not.
    h->setBackgroundColor(ui::Color::clear());
    auto drawn = ui::ViewRenderer::snapshot(*h, 1);
    ASSERT_TRUE(drawn);
    EXPECT_GT(drawn->pixelAt(50, 3)[3], 0);  // outer ring
    EXPECT_GT(drawn->pixelAt(50, 20)[3], 0); // middle ring
    h->setIsSelected(false);
    drawn = ui::ViewRenderer::snapshot(*h, 1);
    EXPECT_EQ(drawn->pixelAt(50, 20)[3], 0);
    EXPECT_GT(drawn->pixelAt(50, 50)[3], 0); // the dot stays
}

// The x of the ink of each colour in a drawn title: red, green and blue letters, or white.
struct TitleInk {
    double red = -1, green = -1, blue = -1;
    int white = 0, coloured = 0;
};

TitleInk curveTabTitleInk(platform::ui::Button& button) {
    button.layoutIfNeeded();
    auto drawn = ui::ViewRenderer::snapshot(*button.titleLabel(), 3);
    double sums[3] = {0, 0, 0}, weights[3] = {0, 0, 0};
    TitleInk ink;
    if (!drawn) {
        ADD_FAILURE() << "the title did not draw";
        return ink;
    }
    for (int y = 0; y < drawn->pixelHeight(); ++y)
        for (int x = 0; x < drawn->pixelWidth(); ++x) {
            const auto* p = drawn->pixelAt(x, y); // premultiplied B, G, R, A
            if (p[3] < 160) continue;
            const int r = p[2], g = p[1], b = p[0];
            if (r > 200 && g > 200 && b > 200) {
                ++ink.white;
                continue;
            }
            const int k = r > g + 60 && r > b + 60 ? 0 : g > r + 60 && g > b + 30 ? 1 : b > r + 60 ? 2 : -1;
            if (k < 0) continue;
            ++ink.coloured;
            sums[k] += x;
            weights[k] += 1;
        }
    ink.red = weights[0] ? sums[0] / weights[0] : -1;
    ink.green = weights[1] ? sums[1] / weights[1] : -1;
    ink.blue = weights[2] ? sums[2] / weights[2] : -1;
    return ink;
}

TEST(CurveToneTabToolbar, SelectedRgbReadsRedGreenBlueAndOtherSelectedTitlesAreWhite) {
    auto bar = VRNTabToolbar::initWithToolInfo<CurveToneTabToolbar>({"RGB", "RED", "GREEN", "BLUE"});
    bar->updateToolBarSize(320, 40);
    bar->selectDefaultTool(0);
    auto buttons = bar->toolButtons();
    ASSERT_EQ(buttons.size(), 4u);
    ASSERT_TRUE(buttons[0]->isSelected());
    const auto rgb = curveTabTitleInk(*buttons[0]);
    ASSERT_GT(rgb.red, 0);
    ASSERT_GT(rgb.green, 0);
    ASSERT_GT(rgb.blue, 0);
    EXPECT_LT(rgb.red, rgb.green);
    EXPECT_LT(rgb.green, rgb.blue);
    EXPECT_EQ(buttons[0]->currentTitle(), "RGB");
    // Not selected: the plain title in the bar's normal colour (half-transparent white).
    const auto plain = curveTabTitleInk(*buttons[2]);
    EXPECT_EQ(plain.coloured, 0);
    // GREEN selected: its title white on the green pill, RGB plain again.
    bar->selectDefaultTool(2);
    const auto green = curveTabTitleInk(*buttons[2]);
    EXPECT_GT(green.white, 20);
    EXPECT_EQ(green.coloured, 0);
    EXPECT_EQ(curveTabTitleInk(*buttons[0]).coloured, 0);
    EXPECT_EQ(bar->getSelectorBackgroundColorForToolIndex(2), VRNColor::colorWithHexaValue("4CAF50", 1.0));
}

// A canvas 300 x 400 whose photo container shows a 400 x 400 GPU view at half size.
class FakeEditorCanvas : public TabBarManagerDelegate {
public:
    FakeEditorCanvas() {
        canvas = ui::View::create(ui::Rect(0, 0, 300, 400));
        container = ui::View::create(ui::Rect(-50, 0, 400, 400));
        container->setTransform(platform::graphics::AffineTransform::scale(0.5, 0.5));
        canvas->addSubview(container);
        gpuView = ui::View::create(ui::Rect(0, 0, 400, 400));
        container->addSubview(gpuView);
        host = ui::View::create(ui::Rect(0, 0, 300, 100));
    }
    ui::ViewPtr getGpuImageView() override { return gpuView; }
    ui::ViewPtr getCircleParentView() override { return canvas; }
    ui::View* getCurrentlyActivePanel() override { return nullptr; }
    ui::ViewPtr canvas, container, gpuView, host;
};

const double kFakeDiagonal = std::sqrt(2.0) * 400;

class CircleToolsTest : public ::testing::Test {
protected:
    PEAllEditManager chain;
    PhotoEditParams params; // the editor's: restored records set it without a render
    FakeEditorCanvas editor;
};

TEST_F(CircleToolsTest, VignetteCircleGeometryPinchPanAndSlider) {
    VignetteManager m;
    m.addVignetteControllerInView(editor.host, nullptr, &editor);
    m.setPEAllEditManager(&chain, &params);
    m.configVignetteFilter();
    m.setVignettes({});
    auto circle = m.circleView();
    // Default: side 0.63 D, centred on the photo (the container's centre in the canvas).
    EXPECT_NEAR(circle->frame().width(), 0.63 * kFakeDiagonal, 1e-3);
    EXPECT_NEAR(circle->center().x, 150, 1e-9);
    EXPECT_NEAR(circle->center().y, 200, 1e-9);
    // The radius is measured in the GPU view: the container's half scale doubles it.
    EXPECT_NEAR(m.getVignettedEnd(), circle->frame().width() * 0.5 * 2 / 400, 1e-6);
    EXPECT_NEAR(params.vignette.end, m.getVignettedEnd(), 1e-6);
    // Pinch limits.
    m.pinchHandler(ui::GestureState::Began, 1);
    m.pinchHandler(ui::GestureState::Changed, 0.01);
    EXPECT_DOUBLE_EQ(circle->frame().width(), 60);
    m.pinchHandler(ui::GestureState::Changed, 10);
    EXPECT_NEAR(circle->frame().width(), 0.9 * kFakeDiagonal, 1e-3);
    EXPECT_NEAR(circle->center().x, 150, 1e-9);
    // Pan: beyond the photo (the container spans x 50 ... 250, y 100 ... 300 in the canvas)
    // the centre stays on its edge; the filter centre follows in GPU-view fractions.
    m.pinchHandler(ui::GestureState::Ended, 0.5);
    m.panHandler(ui::GestureState::Began, {0, 0});
    m.panHandler(ui::GestureState::Changed, {-500, -50});
    EXPECT_NEAR(circle->center().x, 50, 1e-9);
    EXPECT_NEAR(circle->center().y, 150, 1e-9);
    EXPECT_NEAR(chain.filters().vignetteFilter->vignetteCenter().x, 0, 1e-9);
    EXPECT_NEAR(chain.filters().vignetteFilter->vignetteCenter().y, 0.25, 1e-9);
    for (const auto& v : m.getVignettes())
        EXPECT_EQ(v->circleFrame, circle->frame());
    // Slider: positions within 2 of the middle snap to 0.
    struct Case {
        double position, stored;
    } cases[] = {{-1, 0}, {1, 0}, {2, 0.02}, {-100, -1}};
    for (const auto& c : cases) {
        m.sliderMoved(c.position);
        EXPECT_DOUBLE_EQ(m.getVignettes()[0]->value, c.stored) << c.position;
        EXPECT_DOUBLE_EQ(chain.filters().vignetteFilter->outerBrightness(), c.stored);
    }
    EXPECT_EQ(m.panel()->valueLabel->text(), "-100");
    // A layout pass presses the selected tab again, and the panel shows that kind's value.
    m.panel()->setBrightnessValueForType(0, 0.4);
    m.panel()->setNeedsLayout();
    m.panel()->layoutIfNeeded();
    EXPECT_EQ(m.panel()->valueLabel->text(), "40");
    EXPECT_DOUBLE_EQ(m.panel()->slider->value(), 40);
    // Reset: default circle, zero brightness.
    m.panel()->onVignetteResetTouched();
    EXPECT_EQ(circle->frame(), m.circleDefaultFrame());
    EXPECT_DOUBLE_EQ(chain.filters().vignetteFilter->outerBrightness(), 0);
    EXPECT_DOUBLE_EQ(m.getVignettes()[0]->value, 0);
    EXPECT_NEAR(chain.filters().vignetteFilter->vignetteCenter().x, 0.5, 1e-9);
}

TEST_F(CircleToolsTest, LensBlurSlidersGapAndPinchLimits) {
    LensBlurManager m;
    m.addLensBlurControllerInView(editor.host, nullptr, &editor);
    m.setPEAllEditManager(&chain, &params);
    m.configFilters();
    m.setLensBlurControls({});
    auto h = m.circleView();
    EXPECT_NEAR(h->frame().width(), 0.4 * kFakeDiagonal, 1e-3);
    EXPECT_DOUBLE_EQ(h->circleGap, 40);
    EXPECT_DOUBLE_EQ(m.panel()->slider->minimumValue(), 0);
    // New records carry no slider range of their own (only a stored record brings one).
    for (const auto& c : m.getLensBlurControls()) {
        EXPECT_DOUBLE_EQ(c->sliderMinValue, 0);
        EXPECT_DOUBLE_EQ(c->sliderMaxValue, 0);
    }
    const double middle = h->frame().width() - h->circleGap;
    // Blur.
    m.selectType(0);
    m.sliderMoved(50);
    EXPECT_DOUBLE_EQ(chain.filters().blurFilter->blurRadiusInPixels(), 35);
    m.sliderMoved(100);
    EXPECT_DOUBLE_EQ(chain.filters().blurFilter->blurRadiusInPixels(), 70);
    m.sliderMoved(-30); // below the range: no blur, never a negative radius
    EXPECT_DOUBLE_EQ(chain.filters().blurFilter->blurRadiusInPixels(), 0);
    // Transition: the gap grows, the middle ring keeps its size and centre.
    const auto centre = h->center();
    m.selectType(1);
    m.sliderMoved(0);
    EXPECT_DOUBLE_EQ(h->circleGap, 40);
    m.sliderMoved(100);
    EXPECT_NEAR(h->circleGap, 40 + 0.15 * kFakeDiagonal, 1e-3);
    EXPECT_NEAR(h->frame().width() - h->circleGap, middle, 1e-9);
    EXPECT_NEAR(h->center().x, centre.x, 1e-9);
    EXPECT_NEAR(chain.filters().blurFilter->excludeBlurSize(), middle * 0.5 * 2 / 400, 1e-6);
    EXPECT_NEAR(chain.filters().blurFilter->excludeCircleRadius(), h->frame().width() * 0.5 * 2 / 400, 1e-6);
    // Vignette.
    m.selectType(2);
    m.sliderMoved(100);
    EXPECT_DOUBLE_EQ(chain.filters().blurVignetteFilter->outerBrightness(), -0.5);
    // Pinch limits: 0.75 D + gap when growing, gap + 20 when shrinking.
    const double gap = h->circleGap;
    m.pinchHandler(ui::GestureState::Began, 1);
    m.pinchHandler(ui::GestureState::Changed, 10);
    EXPECT_NEAR(h->frame().width(), 0.75 * kFakeDiagonal + gap, 1e-3);
    m.pinchHandler(ui::GestureState::Changed, 0.01);
    EXPECT_NEAR(h->frame().width(), gap + 20, 1e-9);
    // Reset.
    m.panel()->onResetButtonTouched();
    EXPECT_EQ(h->frame(), m.circleDefaultFrame());
    EXPECT_DOUBLE_EQ(h->circleGap, 40);
    EXPECT_DOUBLE_EQ(chain.filters().blurFilter->blurRadiusInPixels(), 0);
    EXPECT_DOUBLE_EQ(chain.filters().blurVignetteFilter->outerBrightness(), 0);
    for (const auto& c : m.getLensBlurControls())
        EXPECT_DOUBLE_EQ(c->value, 0);
}

TEST_F(CircleToolsTest, RestoreInAnyOrderAndBrokenRecordsFallBack) {
    const ui::Rect frame(60, 120, 150, 150);
    {
        LensBlurManager m;
        m.addLensBlurControllerInView(editor.host, nullptr, &editor);
        m.setPEAllEditManager(&chain, &params);
        m.configFilters();
        m.setLensBlurControls({LensBlurControl::initWithType(2, 0.4, 0, 100, frame),
                               LensBlurControl::initWithType(1, 0.5, 0, 100, frame),
                               LensBlurControl::initWithType(0, 0.5, 0, 100, frame)});
        EXPECT_EQ(m.circleView()->frame(), frame);
        EXPECT_NEAR(m.circleView()->circleGap, 40 + 0.5 * 0.15 * kFakeDiagonal, 1e-3);
        EXPECT_DOUBLE_EQ(params.lensBlur.radius, 35);
        EXPECT_DOUBLE_EQ(params.lensBlur.darkening.outer, -0.2);
        // A frame with NaN keeps the default handle; a negative value is held at 0.
        m.setLensBlurControls({LensBlurControl::initWithType(0, -0.5, 0, 100, ui::Rect(NAN, 0, 10, 10))});
        EXPECT_EQ(m.circleView()->frame(), m.circleDefaultFrame());
        EXPECT_EQ(m.getLensBlurControls().size(), 3u);
        EXPECT_DOUBLE_EQ(params.lensBlur.radius, 0);
    }
    VignetteManager v;
    v.addVignetteControllerInView(editor.host, nullptr, &editor);
    v.setPEAllEditManager(&chain, &params);
    v.configVignetteFilter();
    v.setVignettes({VignetteBrightness::initWithType(1, 0.3, -100, 100, frame),
                    VignetteBrightness::initWithType(0, -0.6, -100, 100, frame)});
    EXPECT_EQ(v.circleView()->frame(), frame);
    EXPECT_DOUBLE_EQ(params.vignette.inner, 0.3);
    EXPECT_DOUBLE_EQ(params.vignette.outer, -0.6);
    v.setVignettes({VignetteBrightness::initWithType(0, -0.6, -100, 100, ui::Rect(0, 0, INFINITY, 3))});
    EXPECT_EQ(v.circleView()->frame(), v.circleDefaultFrame())
        << "an unusable frame gives the default circle";
    EXPECT_EQ(v.getVignettes().size(), 2u);
}

TEST_F(CircleToolsTest, CurvesFillMissingChannelsRejectBrokenOnesAndResetAll) {
    CurveTuneManager m;
    m.addCurveToneControllerInView(editor.host, nullptr, &editor);
    m.setPEAllEditManager(&chain, &params);
    m.initializeFilters();
    const std::vector<Point> bent = {{0, 0}, {0.25, 0.3}, {0.5, 0.7}, {0.75, 0.8}, {1, 1}};
    std::vector<std::shared_ptr<CurveTune>> rows = {
        CurveTune::initWithType(2, bent), CurveTune::initWithType(3, {{0, 0}}), // too few points
        CurveTune::initWithType(1, {{0, 0}, {0.5, 1.5}, {1, 1}}),               // outside 0 ... 1
    };
    std::shuffle(rows.begin(), rows.end(), std::mt19937(7));
    m.setCurveTunes(rows);
    EXPECT_EQ(m.getCurveTunes().size(), 4u);
    EXPECT_EQ(m.getCurvePointsForType(2), bent);
    EXPECT_EQ(m.getCurvePointsForType(0), CurveTuneManager::defaultCurvePoints()); // missing
    EXPECT_EQ(m.getCurvePointsForType(1), CurveTuneManager::defaultCurvePoints()); // broken
    EXPECT_EQ(m.getCurvePointsForType(3), CurveTuneManager::defaultCurvePoints());
    EXPECT_EQ(params.curves[PhotoEditParams::CurveGreen], bent);
    // Selecting green shows curve 1 with green's points; dragging changes green only.
    m.curveSelectionChangedForType(2);
    auto view = m.curveView();
    EXPECT_FALSE(view->curves()[0].isVisible);
    EXPECT_TRUE(view->curves()[1].isVisible);
    EXPECT_EQ(view->pointsOfCurve(1), bent);
    view->setControlPoint({0.5, 0.1}, 2, 1);
    m.toneCurveDidChange(view->pointsOfCurve(1));
    EXPECT_NEAR(m.getCurvePointsForType(2)[2].y, 0.9, 1e-9);
    EXPECT_NEAR(chain.filters().toneCurveFilter->greenCurve().valueAt(0.5), 0.9, 1e-9);
    EXPECT_TRUE(chain.filters().toneCurveFilter->redCurve().isIdentity());
    // Toggle hides the grid, reset brings it back and straightens every channel.
    m.onToggleCurveVisibilityClicked();
    EXPECT_TRUE(view->isHidden());
    m.onResetClicked();
    EXPECT_FALSE(view->isHidden());
    for (std::int64_t type = 0; type < 4; ++type)
        EXPECT_EQ(m.getCurvePointsForType(type), CurveTuneManager::defaultCurvePoints()) << type;
    EXPECT_TRUE(chain.filters().toneCurveFilter->greenCurve().isIdentity());
}

} // namespace
} // namespace tintora
