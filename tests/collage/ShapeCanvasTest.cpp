/*
 * These tests drive the shape canvas with small templates built in memory. The fixture adds
 * photos, merges a template into the shared data controller, attaches a container and shows the
 * shape; the tests then move sliders, tap, drag, capture state or take snapshots. Results are read
 * from cell frames, from the calls recorded by the editor and from pixels. The photo list, the
 * selection and the replace-mode flag live in the shared controller, so each step builds on what
 * earlier steps of the same test left there.
 */
#include "CollageFixture.h"

#include "collage/COLCoreData.h"

namespace collagetest {
namespace {

using platform::graphics::BezierPath;

// Builds one cell from corners given in percent of the canvas. The four lines run along the top,
// right, bottom and left, each starting where the one before it ended, so the outline closes at
// (x0, y0).
Value rectangleCell(double x0, double y0, double x1, double y1, const char* alignment = nullptr) {
    auto pt = [](double x, double y) { return Value(Dictionary{{"x", x}, {"y", y}}); };
    Array outline{Dictionary{{"lineinfo", Array{pt(x0, y0), pt(x1, y0)}}},
                  Dictionary{{"lineinfo", Array{pt(x1, y0), pt(x1, y1)}}},
                  Dictionary{{"lineinfo", Array{pt(x1, y1), pt(x0, y1)}}},
                  Dictionary{{"lineinfo", Array{pt(x0, y1), pt(x0, y0)}}}};
    Dictionary cell{{"cellinfo", outline}};
    // Without an alignment the cell gets no PaddingInfo at all, which exercises the defaults. With
    // one, the vertical factor of 0.5 halves the shrink in height: a padding of 0.9 leaves 90 % of
    // the width but 95 % of the height.
    if (alignment) cell["PaddingInfo"] = Dictionary{{"cellAlignment", alignment}, {"scaleFactorY", 0.5}};
    return cell;
}

// The four numbers are the bounding box of a single oval in percent, so equal sides make a circle
// only on a square canvas.
Value circleCell(double x, double y, double w, double h) {
    return Dictionary{
        {"cellinfo",
         Array{Dictionary{{"arcinfo", Array{Dictionary{{"x", x}, {"y", y}, {"width", w}, {"height", h}}}}}}}};
}

class ShapeCanvasTest : public CollageTest {
protected:
    // Adds one shape made of `cells` and shows it on a canvas of that size.
    std::shared_ptr<MainShapeView> shapeCanvas(const Array& cells, const std::vector<ImagePtr>& photos,
                                               Size size = {300, 300}) {
        // Photos come first because a shape with more cells than photos is not shown.
        addPhotos(photos);
        auto doc = COLDataController::shared();
        doc->updateLayoutsAfterDownload(
            Dictionary{{"collage-shape-templates", Dictionary{{"shape-1", cells}}}}, "test");
        // The index is looked up after the merge, since the list is ordered by cell count and the
        // new shape may land anywhere in it. Its identity is the pack name given to the merge, a
        // slash and the shape's key.
        shapeIndex = doc->getCollageShapeTemplates()->getIndexForShapeIdentity("test/shape-1");
        attachContainer(size);
        doc->toggleResizableAndShapeView(CollageTemplateTypeShape);
        doc->addShapeViewCellsForIndex(shapeIndex);
        return canvas->viewMainShape;
    }
    // Stays at -1, the same value an identity lookup gives for no match, until shapeCanvas has
    // run.
    std::int64_t shapeIndex = -1;
    // Photo names in list order, so a swap of two photos shows up as a changed order.
    std::vector<std::string> urls() const {
        std::vector<std::string> out;
        for (auto& p : COLDataController::shared()->getAllImageProperty())
            out.push_back(p->url);
        return out;
    }
    static Color pixel(const ImagePtr& img, int x, int y) {
        const std::uint8_t* p = img->pixelAt(x, y);
        // Pixels are stored as blue, green, red, alpha, so the first and third bytes change places
        // here.
        return Color::fromBytes(p[2], p[1], p[0], p[3]);
    }
};

TEST_F(ShapeCanvasTest, PaddingShrinksAnOutlineTowardsItsAlignment) {
    auto cell = ShapeCellView::create(Rect(0, 0, 400, 400));
    cell->initialize();
    cell->setPath(BezierPath::rect(Rect(100, 100, 200, 100)));
    struct Case {
        std::int64_t alignment;
        Rect expected;
    };
    // The box of 200 × 100 at (100, 100) shrinks to 180 × 90, which frees 20 across and 10 down.
    // The alignment number splits into column (number modulo 3) and row (number divided by 3). The
    // first column or row scales the origin, 100 × 0.9 = 90; the middle one takes half the freed
    // space, 110 or 105; the last takes it all, 120 or 110. Number 5 is last column, middle row:
    // (120, 105). The unknown number 9 behaves like 0.
    const Case cases[] = {{4, Rect(110, 105, 180, 90)}, {8, Rect(120, 110, 180, 90)},
                          {0, Rect(90, 90, 180, 90)},   {9, Rect(90, 90, 180, 90)},
                          {1, Rect(110, 90, 180, 90)},  {5, Rect(120, 105, 180, 90)}};
    for (const auto& c : cases) {
        // The same cell is resized for every case and still gives 180 × 90 each time, so resizing
        // has to start from the original outline. Starting from the current one would shrink it
        // further with every slider move.
        cell->resizePathWithXScale(0.9, 0.9, c.alignment, true);
        expectRect(cell->get_rcChild_rect(), c.expected);
        expectRect(cell->getCurrentPath().bounds(), c.expected);
    }
    struct Name {
        std::optional<std::string> text;
        std::int64_t number;
    };
    // Names are matched with their exact case. Anything unmatched, and an absent name, means 4,
    // the centre.
    const Name names[] = {{"ShapeCellAlignmentBottomRight", 8},
                          {"shapecellalignmentbottomright", 4},
                          {"ShapeCellAlignmentTopLeft", 0},
                          {std::nullopt, 4}};
    for (const auto& n : names)
        EXPECT_EQ(ShapeCellViewPaddingInfo::getAlignmentNoFor(n.text), n.number);
}

TEST_F(ShapeCanvasTest, BorderAndPaddingValuesFollowTheirRounding) {
    EXPECT_DOUBLE_EQ(MainShapeView::borderForSliderValue(28.5, 375), 2.625);
    struct Case {
        double value, padding;
    };
    // Padding falls by a tenth over the slider's range in whole hundredths, rounded up: 28.5 would
    // be 0.9715 and gives 0.98, and 99 would be 0.901 and gives 0.91.
    const Case cases[] = {{100, 0.9}, {50, 0.95}, {28.5, 0.98}, {0, 1.0}, {99, 0.91}};
    for (const auto& c : cases)
        EXPECT_NEAR(MainShapeView::paddingForSliderValue(c.value), c.padding, 1e-6) << c.value;

    auto canvas = shapeCanvas(
        Array{rectangleCell(0, 0, 50, 100), rectangleCell(50, 0, 100, 100, "ShapeCellAlignmentBottomRight")},
        {solidImage(40, 30, {1, 1, 1}), solidImage(30, 40, {2, 2, 2})}, {375, 375});
    // Two borders of 2.625 leave 369.75 of the 375 points; the outlines are built for the whole
    // number 369, so each half is 184.5 wide.
    canvas->setCreativeLayoutBorder(28.5, false);
    // Outlines for width 369 at offset 2.625.
    expectRect(canvas->arrAllCells[0]->pathOrg->bounds(), Rect(2.625, 2.625, 184.5, 369));
    canvas->setCreativeLayoutPadding(100, true);
    // Factors 1.0 and 0.5 with P = 0.9: 90 % wide, 95 % high, towards the bottom right.
    expectRect(canvas->arrAllCells[1]->get_rcChild_rect(),
               Rect(2.625 + 184.5 + 18.45, 2.625 + 18.45, 166.05, 350.55), 0.02);
    // This cell has no PaddingInfo, so it shrinks by the full 0.9 both ways and stays centred. The
    // width loses 18.45, or 9.225 on each side; the height loses 36.9, or 18.45 on each side.
    expectRect(canvas->arrAllCells[0]->get_rcChild_rect(), Rect(2.625 + 9.225, 2.625 + 18.45, 166.05, 332.1),
               0.02);
    // The photo covers the shrunken box.
    auto img = canvas->arrAllCells[0]->viewImg->frame();
    // The photo may be larger than the box but not smaller; the small allowance absorbs rounding.
    EXPECT_GE(img.width() + 0.01, 166.05);
    EXPECT_GE(img.height() + 0.01, 332.1);
}

TEST_F(ShapeCanvasTest, TapsSelectInsideOutlinesAndTheSelectionOutlineWidensInReplaceMode) {
    // On 300 × 300 the circles fill the top left and bottom right quarters, with centres near (75,
    // 75) and (225, 225).
    auto canvas = shapeCanvas(Array{circleCell(0, 0, 50, 50), circleCell(50, 50, 50, 50)},
                              {solidImage(40, 30, {1, 1, 1}), solidImage(30, 40, {2, 2, 2})});
    auto doc = COLDataController::shared();
    EXPECT_FALSE(canvas->arrAllCells[0]->pointInside({5, 5}, nullptr)); // the corner outside the circle
    EXPECT_TRUE(canvas->arrAllCells[0]->pointInside({75, 75}, nullptr));
    tap({5, 5});
    EXPECT_TRUE(editor->calls.empty());
    tap({75, 75});
    tap({225, 225});
    tap({225, 225});
    // Each entry names the new selection and then the previous one. The tap in the corner reports
    // nothing, the second circle takes over from the first, and tapping the selected circle again
    // clears the selection, which the controller then reports as -1.
    EXPECT_EQ(editor->calls, (std::vector<std::string>{"shape 0 nil", "shape 1 0", "shape nil 1"}));
    EXPECT_EQ(doc->getSelectedMediaPropertyIndex(), -1);
    tap({75, 75});
    auto cell = canvas->arrAllCells[0];
    EXPECT_TRUE(cell->isSelectionShown());
    EXPECT_EQ(cell->layerSel->lineWidth(), 6);
    // The flag is changed before the matching disable or enable call, both on entering and on
    // leaving replace mode. The outline goes from 6 to 12 and back to 6 on the same selected cell.
    doc->boolIsImageReplaceScreenActive = true;
    doc->disableCollageScrollAndBorderEdge();
    EXPECT_EQ(cell->layerSel->lineWidth(), 12);
    tap({75, 75}); // the selected cell stays selected while the replace picker is open
    EXPECT_TRUE(canvas->isCellSelected());
    doc->boolIsImageReplaceScreenActive = false;
    doc->enableCollageScrollAndBorderEdge();
    EXPECT_EQ(cell->layerSel->lineWidth(), 6);
}

TEST_F(ShapeCanvasTest, DraggingAPhotoOntoAnotherCellSwapsTheTwoPhotos) {
    auto canvas = shapeCanvas(Array{rectangleCell(0, 0, 50, 100), rectangleCell(50, 0, 100, 100)},
                              {solidImage(40, 30, {255, 0, 0}), solidImage(30, 40, {0, 0, 255})});
    // Kept so that the test can check that this very image object, not just its name, ends up in
    // the other cell.
    auto first = canvas->arrAllCells[0]->getCellImage();
    // Counts over all calls recorded so far, so the total must stay at 1 after the last drag,
    // which swaps nothing.
    auto swaps = [&] { return std::count(editor->calls.begin(), editor->calls.end(), "swap 0 1"); };
    drag({70, 150}, {70, 150}, 1, 0.8); // released on its own cell
    EXPECT_EQ(urls(), (std::vector<std::string>{"photo-0", "photo-1"}));
    EXPECT_EQ(swaps(), 0);
    drag({70, 150}, {220, 150}, 10, 0.8);
    EXPECT_EQ(urls(), (std::vector<std::string>{"photo-1", "photo-0"}));
    EXPECT_EQ(canvas->arrAllCells[1]->getCellImage(), first);
    EXPECT_EQ(swaps(), 1);
    // After a drop the floating copy has to disappear and the photo in the source cell has to show
    // again; otherwise the cell would look empty.
    EXPECT_TRUE(canvas->viewDrag->isHidden());
    EXPECT_FALSE(canvas->arrAllCells[0]->viewImg->isHidden());
    // The release point at y = 350 lies below the 300-point canvas. The order stays as the
    // previous drag left it, and the source photo must reappear here as well.
    drag({70, 150}, {299, 350}, 10, 0.8); // released outside every cell
    EXPECT_EQ(urls(), (std::vector<std::string>{"photo-1", "photo-0"}));
    EXPECT_EQ(swaps(), 1);
    EXPECT_FALSE(canvas->arrAllCells[0]->viewImg->isHidden());
}

TEST_F(ShapeCanvasTest, AShapeWithMoreCellsThanPhotosLeavesTheCanvasEmpty) {
    auto canvas = shapeCanvas(Array{rectangleCell(0, 0, 50, 100), rectangleCell(50, 0, 100, 100)},
                              {solidImage(40, 30, {1, 1, 1}), solidImage(30, 40, {2, 2, 2})});
    EXPECT_EQ(canvas->getShapeType(), shapeIndex);
    auto doc = COLDataController::shared();
    auto store = doc->getCollageShapeTemplates();
    std::int64_t threeCells = store->getIndexForShapeNo(1, 3);
    // A lookup by number can fall back to index 0 when nothing fits, so the cell count confirms
    // that a three-cell shape was really found.
    ASSERT_EQ(store->getShapeInfoByIndex(threeCells)->getCellCount(), 3);
    doc->addShapeViewCellsForIndex(threeCells);
    // With two photos for three cells the old cells are removed and no new ones appear, yet the
    // canvas still reports the last shape it showed.
    EXPECT_TRUE(canvas->subviews().empty());
    EXPECT_EQ(canvas->getShapeType(), shapeIndex);
    doc->addShapeViewCellsForIndex(9999);
    EXPECT_TRUE(canvas->subviews().empty());
}

TEST_F(ShapeCanvasTest, PhotosCoverTheirBoxAndAPhotoWithoutAreaIsLeftAlone) {
    struct Case {
        Size image, box, fitted;
    };
    // The larger of the two ratios is used so that the box is covered. For 3000 × 2000 in 300 ×
    // 300 they are 0.1 and 0.15, giving 450 × 300; for 1000 × 2000 in 400 × 200 they are 0.4 and
    // 0.1, giving 400 × 800.
    const Case cases[] = {{{3000, 2000}, {300, 300}, {450, 300}}, {{1000, 2000}, {400, 200}, {400, 800}}};
    for (const auto& c : cases) {
        auto cell = ShapeCellView::create(Rect(0, 0, 500, 500));
        cell->initialize();
        cell->setPath(BezierPath::rect(Rect(0, 0, c.box.width, c.box.height)));
        // A factor of 1 keeps the outline's size, but the box has to be set before resetContents
        // can fit the photo to it.
        cell->resizePathWithXScale(1, 1, 4, true);
        // A tenth of the pixels at scale 0.1 yields the case's nominal size without a large
        // raster.
        cell->setCellImage(
            solidImage(static_cast<int>(c.image.width / 10), static_cast<int>(c.image.height / 10), {1, 1, 1})
                ->withScale(0.1));
        cell->resetContents();
        EXPECT_EQ(cell->viewImg->frame().size, c.fitted);
        // Panned to the far end, then turned: the photo centres along its new overflow and the
        // pan across keeps to what the turned photo still covers.
        const Rect f = cell->viewImg->frame();
        // The farthest pan that still covers the box: (150, 0) in the first case and (0, 600) in
        // the second.
        cell->viewScroll->setContentOffset({f.maxX() - c.box.width, f.maxY() - c.box.height});
        cell->setCellImage(
            solidImage(static_cast<int>(c.image.height / 10), static_cast<int>(c.image.width / 10), {1, 1, 1})
                ->withScale(0.1));
        cell->updateShapeImageViewFrameAfterRotateAndFlip();
        const Rect turned = cell->viewImg->frame();
        const Rect shown = cell->viewScroll->bounds();
        // The photo must enclose the visible part of the scroll view on all four sides, or an
        // empty strip would show beside it.
        EXPECT_TRUE(turned.x() <= shown.x() && turned.maxX() >= shown.maxX() && turned.y() <= shown.y() &&
                    turned.maxY() >= shown.maxY());
    }
    auto cell = ShapeCellView::create(Rect(0, 0, 500, 500));
    cell->initialize();
    cell->setPath(BezierPath::rect(Rect(0, 0, 100, 100)));
    cell->resizePathWithXScale(1, 1, 4, true);
    cell->resetContents();
    // With a width of 0 there is no usable aspect ratio to fit by, so resetting must leave the
    // frame exactly as it was.
    cell->viewImg->setFrame(Rect(0, 0, 0, 50));
    cell->resetImageFrame();
    EXPECT_EQ(cell->viewImg->frame(), Rect(0, 0, 0, 50));
}

TEST_F(ShapeCanvasTest, ACapturedShapeStateCarriesItsShapeAndComesBack) {
    auto canvas = shapeCanvas(Array{rectangleCell(0, 0, 50, 100), rectangleCell(50, 0, 100, 100)},
                              {solidImage(40, 30, {1, 1, 1}), solidImage(30, 40, {2, 2, 2})});
    auto cell = canvas->arrAllCells[0];
    cell->viewImg->setTransform(platform::graphics::AffineTransform::scale(2, 2));
    // The scrollable range is brought in line with the doubled photo before the offset is set, so
    // the offset applies to the enlarged content.
    cell->updateScrollViewContentSizeAndInset();
    cell->viewScroll->setContentOffset({20, 30});
    Rect before = cell->viewImg->frame();
    auto info = canvas->getCurrentCreativeLayoutInfo();
    EXPECT_EQ(info->strShapeIdentity, "test/shape-1");
    EXPECT_EQ(info->arrImgViewFrame.size(), 2u);
    canvas->setCreativeLayoutBorder(0, false); // refits every photo
    // Shows that the border change really altered the frame. Without this check the restore below
    // could pass by doing nothing.
    EXPECT_NE(cell->viewImg->frame(), before);
    COLDataController::shared()->updateShapeCellsWithLayoutInfo(info);
    expectRect(cell->viewImg->frame(), before);
    EXPECT_EQ(cell->viewScroll->contentOffset(), (Point{20, 30}));
}

TEST_F(ShapeCanvasTest, SnapshotsShowThePhotosInTheCellsAndTheBackgroundElsewhere) {
    // Grid: border 50 on two solid photos.
    addPhotos({solidImage(40, 30, {255, 0, 0}), solidImage(30, 40, {0, 0, 255})});
    auto doc = COLDataController::shared();
    // The layout is selected before the container is attached, and its two cells match the two
    // photos added above.
    doc->getCollageLayoutTemplates()->setSelectedLayoutInfo(
        gridLayout({Rect(0, 0, 50, 100), Rect(50, 0, 50, 100)}));
    attachContainer({300, 300});
    doc->changeLayoutBorderForSliderValue(50, true);
    auto shot = doc->getImageSnapShootOfView(container, true);
    ASSERT_EQ(shot->pixelWidth(), 300);
    // Neither photo has this colour, and both photos are solid, so a single pixel tells which of
    // the three is visible.
    Color background = Color::fromBytes(20, 200, 30);
    EXPECT_EQ(pixel(shot, 5, 150), background);   // the border band
    EXPECT_EQ(pixel(shot, 150, 150), background); // the gap between the cells
    EXPECT_EQ(pixel(shot, 70, 150), Color::fromBytes(255, 0, 0));
    EXPECT_EQ(pixel(shot, 230, 150), Color::fromBytes(0, 0, 255));

    // Shape: outside the circles the container shows.
    doc->updateLayoutsAfterDownload(
        Dictionary{{"collage-shape-templates",
                    Dictionary{{"shape-1", Array{circleCell(0, 0, 50, 50), circleCell(50, 50, 50, 50)}}}}},
        "pixels");
    // The same photos and container are reused, so the second snapshot also shows that switching
    // from grid to shape replaces what was drawn.
    doc->toggleResizableAndShapeView(CollageTemplateTypeShape);
    doc->addShapeViewCellsForIndex(
        doc->getCollageShapeTemplates()->getIndexForShapeIdentity("pixels/shape-1"));
    shot = doc->getImageSnapShootOfView(container, true);
    // The first point is in the corner of the first circle's box but outside the circle; the
    // second is in the top right quarter, which has no cell. The last two are the circle centres.
    EXPECT_EQ(pixel(shot, 3, 3), background);
    EXPECT_EQ(pixel(shot, 296, 3), background);
    EXPECT_EQ(pixel(shot, 75, 75), Color::fromBytes(255, 0, 0));
    EXPECT_EQ(pixel(shot, 225, 225), Color::fromBytes(0, 0, 255));
}

} // namespace
} // namespace collagetest
