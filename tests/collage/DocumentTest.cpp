/*
 * Checks the collage document from its layout lists down to the canvases that show it: how grid
 * and shape layouts share one list, how frames are padded and rounded, how a saved shape is found
 * again, and who keeps the canvas views alive. Tests that need live views attach a container
 * through the fixture, and one drives the real editor screen through its layout strip. The
 * document is one shared object, so the tests build on the fixture's reset, and documentWith
 * resets it again for its own layouts.
 */
#include "CollageFixture.h"

#include "collage/COLEditingViewController.h"
#include "collage/DrawingHelperView.h"

namespace collagetest {
namespace {

class DocumentTest : public CollageTest {
protected:
    // Stores with n grid layouts and s shape layouts for three photos.
    std::shared_ptr<COLDataController> documentWith(int n, int s) {
        // Without this, layouts from an earlier call would be counted again when a test asks for
        // many combinations in a row. It also means that a document returned before must not be
        // used further.
        resetCollageState();
        auto doc = COLDataController::shared();
        auto grid = doc->getCollageLayoutTemplates();
        // Layouts are stored by photo count less one, so slot 2 holds those for three photos. The
        // packaged ones are cleared to leave exactly the n added below.
        grid->arrCells[2].clear();
        for (int i = 0; i < n; ++i)
            grid->addLayout(gridLayout({Rect(0, 0, 100, 30), Rect(0, 30, 100, 30), Rect(0, 60, 100, 40)}), 3,
                            -1);
        std::vector<ShapeInfoPtr> shapes;
        for (int i = 0; i < s; ++i) {
            auto shape = std::make_shared<ShapeInfo>();
            // Three cells make it a shape for three photos. The cells stay blank because only the
            // count and the order of the shapes matter to these tests.
            shape->addCellsForShape(
                {std::make_shared<CellInfo>(), std::make_shared<CellInfo>(), std::make_shared<CellInfo>()});
            shapes.push_back(shape);
        }
        // The shapes are handed over as one list, even an empty one, and the tests expect to count
        // exactly s of them afterwards.
        doc->getCollageShapeTemplates()->addShapesForCollageTemplate(shapes);
        doc->setSelectedLayoutType(3);
        return doc;
    }
};

// The packaged shapes are merged file by file, each merge sorting the whole list by the
// exchange sort: the shapes of one photo count stand in the order that sort leaves them.
TEST_F(DocumentTest, ThePackagedShapesOfAPhotoCountStandInTheExchangeSortsOrder) {
    auto store = COLDataController::shared()->getCollageShapeTemplates();
    std::vector<std::string> three;
    // The store numbers the shapes of one photo count from 1, so the last number is included. The
    // document's own shape numbers start at 0.
    for (std::int64_t no = 1; no <= store->getNumberOfShapeLayoutForLayoutType(3); ++no)
        three.push_back(store->getShapeInfoByIndex(store->getIndexForShapeNo(no, 3))->strIdentity);
    EXPECT_EQ(three,
              (std::vector<std::string>{"CollageShapeTemplates/shape-6", "CollageShapeTemplates/shape-5"}));
}

TEST_F(DocumentTest, TheLayoutListInterleavesGridAndShapeLayoutsAndRoundTrips) {
    auto doc = documentWith(5, 2);
    std::string kinds;
    for (int i = 0; i < 7; ++i)
        kinds += doc->getTemplateTypeForIndex(i) == CollageTemplateTypeShape
                     ? "s" + std::to_string(doc->getShapeNoForIndex(i))
                     : "g" + std::to_string(doc->getLayoutNoForIndex(i));
    // Grid and shape layouts take turns, grid first, until one kind runs out, and the rest of the
    // other follows. With 5 grids and 2 shapes, item 3 is shape 1 and item 5 is already grid 3.
    EXPECT_EQ(kinds, "g0s0g1s1g2g3g4");

    // The 100 pairs cover an empty list on either side, equal lengths, and either kind being the
    // longer one.
    for (int n = 0; n <= 9; ++n) {
        for (int s = 0; s <= 9; ++s) {
            doc = documentWith(n, s);
            ASSERT_EQ(doc->getNumberOfNormalLayout(), n);
            ASSERT_EQ(doc->getNumberOfShapeLayout(), s);
            std::vector<int> gridSeen, shapeSeen;
            for (int i = 0; i < n + s; ++i) {
                if (doc->getTemplateTypeForIndex(i) == CollageTemplateTypeShape) {
                    auto no = doc->getShapeNoForIndex(i);
                    shapeSeen.push_back(static_cast<int>(no));
                    // The way back is checked too: the number read from item i has to lead to item
                    // i again, or the strip would mark the wrong entry.
                    EXPECT_EQ(doc->getShapeIndexPathForItemNo(no).item, i) << n << "/" << s << " at " << i;
                } else {
                    auto no = doc->getLayoutNoForIndex(i);
                    gridSeen.push_back(static_cast<int>(no));
                    EXPECT_EQ(doc->getLayoutIndexPathForItemNo(no).item, i) << n << "/" << s << " at " << i;
                }
            }
            // Every layout once, in order.
            std::vector<int> allGrid(static_cast<std::size_t>(n)), allShape(static_cast<std::size_t>(s));
            for (int i = 0; i < n; ++i)
                allGrid[static_cast<std::size_t>(i)] = i;
            for (int i = 0; i < s; ++i)
                allShape[static_cast<std::size_t>(i)] = i;
            EXPECT_EQ(gridSeen, allGrid) << n << "/" << s;
            EXPECT_EQ(shapeSeen, allShape) << n << "/" << s;
        }
    }
}

TEST_F(DocumentTest, PreviewAndCanvasGeometryFollowTheirRoundingRules) {
    // One percent of the 300-point canvas is 3 points. An inner side is pulled in by 3 and a side
    // on the canvas edge by 6, so the left half starts at 6 and is 150 - 6 - 3 = 141 wide, and its
    // height is 300 - 12 = 288.
    expectRect(COLDataController::modifyRectForBorderAndPadding(Rect(0, 0, 150, 300), {300, 300}),
               Rect(6, 6, 141, 288));
    expectRect(COLDataController::modifyRectForBorderAndPadding(Rect(150, 0, 150, 300), {300, 300}),
               Rect(153, 6, 141, 288));
    // The last third of a 157-point preview ends a hair short of the edge; it still gets the
    // edge margin.
    expectRect(COLDataController::modifyRectForBorderAndPadding(Rect(104.67, 0, 52.32, 157), {157, 157}),
               Rect(104.67 + 1.57, 3.14, 52.32 - 3 * 1.57, 157 - 4 * 1.57), 0.01);
    // The longer side of the ratio keeps its measure and the other shrinks with its offset: at 2
    // to 1 the y of 20 and height of 40 are halved, at 1 to 2 the x of 10 and width of 30.
    expectRect(COLDataController::modifyRectByRatio(Rect(10, 20, 30, 40), 2, 1), Rect(10, 10, 30, 20));
    expectRect(COLDataController::modifyRectByRatio(Rect(10, 20, 30, 40), 1, 2), Rect(5, 20, 15, 40));
    // Sides go to whole points: 300.5 by 200.4 gives 301 by 200. The nearly square 374.6 by 375.8
    // gives a true square of 376, although 374.6 alone would round to 375.
    EXPECT_EQ(COLCanvasController::gridCanvasFrameForContainer({374.6, 375.8}), Rect(0, 0, 376, 376));
    EXPECT_EQ(COLCanvasController::gridCanvasFrameForContainer({300.5, 200.4}), Rect(0, 0, 301, 200));
    struct Ratio {
        int index;
        Size container, canvas;
    };
    // Index 0 makes a square of the container's width, even where that is taller than the
    // container: 500 by 375 gives 500 by 500. Index 13 keeps the height of 500 and narrows the
    // width to a whole 281. Index 99 leaves the container's size as it is.
    const Ratio ratios[] = {{0, {375, 500}, {375, 375}},
                            {0, {500, 375}, {500, 500}},
                            {3, {300, 400}, {400, 200}},
                            {13, {375, 500}, {281, 500}},
                            {99, {320, 320}, {320, 320}}};
    for (const auto& r : ratios)
        EXPECT_EQ(COLCanvasController::canvasSizeForRatio(r.index, r.container), r.canvas) << r.index;
}

TEST_F(DocumentTest, ARatioChangeSizesTheShadowContainerAroundItsCentre) {
    addPhotos({solidImage(10, 10, {1, 1, 1}), solidImage(10, 10, {2, 2, 2})});
    auto doc = COLDataController::shared();
    doc->getCollageLayoutTemplates()->setSelectedLayoutInfo(
        gridLayout({Rect(0, 0, 50, 100), Rect(50, 0, 50, 100)}));
    attachContainer({375, 500});
    editor->shadow->setFrame(Rect(0, 100, 375, 500));
    doc->setCanvasViewRatioIndex(0);
    advance(0.3);
    // The centre stays at y 100 + 500 / 2 = 350. The new height of 375 then puts the top at 350 -
    // 187.5 = 162.5, and the width does not change.
    EXPECT_EQ(editor->shadow->frame(), Rect(0, 162.5, 375, 375));
    EXPECT_EQ(doc->getOutputViewRatioIndex(), 0);
}

// The canvases and their controller point back at the document without owning it: once
// the document, the controller and the container let go, all of them are freed (no cycle
// keeps them).
TEST_F(DocumentTest, ADroppedDocumentFreesItsCanvases) {
    addPhotos({solidImage(10, 10, {1, 1, 1}), solidImage(10, 10, {2, 2, 2})});
    // Held weakly from the start, since a strong pointer in the test would itself keep the
    // document alive. Each lock() below lasts for its own statement only.
    std::weak_ptr<COLDataController> doc = COLDataController::shared();
    doc.lock()->getCollageLayoutTemplates()->setSelectedLayoutInfo(
        gridLayout({Rect(0, 0, 50, 100), Rect(50, 0, 50, 100)}));
    attachContainer({300, 300});
    std::weak_ptr<View> grid = canvas->viewResizeAbleGrid, shapes = canvas->viewMainShape;
    // Both canvases must exist at this point, or the expiry checks at the end would pass for views
    // that were never made.
    ASSERT_FALSE(grid.expired());
    ASSERT_FALSE(shapes.expired());
    std::weak_ptr<COLCanvasController> controller = canvas;
    // The window owns the container as a subview, so dropping the fixture's pointer alone would
    // not free it.
    container->removeFromSuperview();
    container.reset();
    canvas.reset();
    resetCollageState();
    // Queued blocks and timers may still hold what they captured, so the run loop is emptied
    // before the checks.
    RunLoop::main().reset();
    EXPECT_TRUE(doc.expired());
    EXPECT_TRUE(controller.expired());
    EXPECT_TRUE(grid.expired());
    EXPECT_TRUE(shapes.expired());
}

TEST_F(DocumentTest, SwitchingKindsShowsOneCanvas) {
    addPhotos({solidImage(10, 10, {1, 1, 1}), solidImage(10, 10, {2, 2, 2})});
    auto doc = COLDataController::shared();
    doc->getCollageLayoutTemplates()->setSelectedLayoutInfo(
        gridLayout({Rect(0, 0, 50, 100), Rect(50, 0, 50, 100)}));
    attachContainer({300, 300});
    // Both canvases stay in place and only their visibility changes. The switch is made in both
    // directions, so a canvas that was hidden once must be able to come back.
    doc->toggleResizableAndShapeView(CollageTemplateTypeShape);
    doc->templateUpdated(CollageTemplateTypeShape);
    EXPECT_TRUE(canvas->viewResizeAbleGrid->isHidden());
    EXPECT_FALSE(canvas->viewMainShape->isHidden());
    doc->toggleResizableAndShapeView(CollageTemplateTypeGrid);
    doc->templateUpdated(CollageTemplateTypeGrid);
    EXPECT_FALSE(canvas->viewResizeAbleGrid->isHidden());
    EXPECT_TRUE(canvas->viewMainShape->isHidden());
}

// Choosing layouts in the editor's strip: a change of kind clears every photo's
// orientation flag, another layout of the same kind keeps them. The canvases clear the
// flag of each photo they re-fit on their own, so the rule is watched with them let go.
TEST_F(DocumentTest, TheStripClearsTheOrientationFlagsOnlyWhenTheKindChanges) {
    addPhotos({solidImage(10, 10, {1, 1, 1}), solidImage(10, 10, {2, 2, 2}), solidImage(10, 10, {3, 3, 3})});
    auto doc = COLDataController::shared();
    // The steps below choose numbers 0 and 1 of either kind, so each needs at least two layouts.
    ASSERT_GE(doc->getNumberOfNormalLayout(), 2);
    ASSERT_GE(doc->getNumberOfShapeLayout(), 2);
    // The document starts on grid layout 0, which makes the first step a change of layout within
    // the same kind.
    doc->setSelTemplateType(CollageTemplateTypeGrid);
    doc->setSelectedLayoutNo(0);
    auto store = doc->getCollageLayoutTemplates();
    store->setSelectedLayoutInfo(store->getLayoutInfoForLayoutType(3, 0));
    auto screen = make<COLEditingViewController>();
    window->setRootViewController(screen);
    advance(0.5);
    doc->setCanvas(nullptr);
    // The steps form a chain: each starts from the kind and number the one before it left, so
    // their order cannot be changed freely.
    const struct {
        const char* step;
        std::int32_t kind;
        std::int64_t number;
        bool cleared;
    } steps[] = {{"grid to grid", CollageTemplateTypeGrid, 1, false},
                 {"grid to shape", CollageTemplateTypeShape, 0, true},
                 {"shape to shape", CollageTemplateTypeShape, 1, false},
                 {"shape to grid", CollageTemplateTypeGrid, 0, true}};
    for (const auto& st : steps) {
        // The flags are raised again before each step, so that a step which clears them does not
        // decide the result of the next.
        for (auto& p : doc->getAllImageProperty())
            p->boolOrientationModified = true;
        // The strip is addressed by position, not by layout number. As the kinds take turns, shape
        // 0 sits at position 1 and shape 1 at position 3.
        const auto position = st.kind == CollageTemplateTypeShape
                                  ? doc->getShapeIndexPathForItemNo(st.number)
                                  : doc->getLayoutIndexPathForItemNo(st.number);
        screen->selectedLayoutIndex(position.item);
        advance(0.6);
        EXPECT_EQ(doc->getSelTemplateType(), st.kind) << st.step;
        EXPECT_EQ(doc->getSelectedLayoutNo(), st.number) << st.step;
        for (auto& p : doc->getAllImageProperty())
            EXPECT_EQ(p->boolOrientationModified, !st.cleared) << st.step;
    }
}

TEST_F(DocumentTest, TheDocumentLetsTheCanvasesGoWithTheEditorsContainer) {
    addPhotos({solidImage(10, 10, {1, 1, 1}), solidImage(10, 10, {2, 2, 2})});
    auto doc = COLDataController::shared();
    doc->getCollageLayoutTemplates()->setSelectedLayoutInfo(
        gridLayout({Rect(0, 0, 50, 100), Rect(50, 0, 50, 100)}));
    attachContainer({300, 300});
    std::weak_ptr<ResizeableGrideView> grid = canvas->viewResizeAbleGrid;
    std::weak_ptr<MainShapeView> shape = canvas->viewMainShape;
    // The fixture keeps its pointer to the controller on purpose: the canvases must go because the
    // container has gone, not because their controller has.
    container->removeFromSuperview();
    container.reset();
    doc->updateCellsImage(0); // no container: nothing happens
    EXPECT_EQ(canvas->viewResizeAbleGrid, nullptr);
    EXPECT_TRUE(grid.expired());
    EXPECT_TRUE(shape.expired());
    // The document still answers with the last canvas size after the view is gone, so callers need
    // no live canvas to ask for it.
    EXPECT_EQ(doc->getCanvasViewFrame(), Rect(0, 0, 300, 300));
    // With no canvas left both calls must pass quietly. The border change does not reach the
    // editor, while the deselection is still reported to it.
    doc->changeLayoutBorderForSliderValue(50, true);
    doc->resizeAbleGridViewDeselectCell();
    EXPECT_EQ(editor->calls, (std::vector<std::string>{"selected NO"}));
}

TEST_F(DocumentTest, ASavedShapeFindsItsShapeByIdentityEvenWhenNumbersMoved) {
    addPhotos({solidImage(10, 10, {1, 1, 1}), solidImage(10, 10, {2, 2, 2})});
    auto doc = COLDataController::shared();
    auto store = doc->getCollageShapeTemplates();
    ASSERT_GE(doc->getNumberOfShapeLayout(), 2);
    std::int64_t index = store->getIndexForShapeNo(2, 2); // shape number 1 (0-based)
    auto info = std::make_shared<CreativeLayoutInfo>();
    info->strShapeIdentity = store->getShapeInfoByIndex(index)->strIdentity;
    // The second argument is the number to fall back on. The identity is found here, so the answer
    // is 1 and not the 0 passed in.
    EXPECT_EQ(doc->shapeNumberForCreativeLayoutInfo(info, 0), 1);
    // A pack with two-cell shapes merged in front of it would move a number; the identity does not.
    Array cells;
    // This builds a pack's shape as plain data: two cells with one arc record each, at x 0 and x
    // 50, side by side.
    for (int c = 0; c < 2; ++c)
        cells.push_back(Dictionary{
            {"cellinfo",
             Array{Dictionary{
                 {"arcinfo", Array{Dictionary{{"x", c * 50}, {"y", 0}, {"width", 50}, {"height", 50}}}}}}}});
    doc->updateLayoutsAfterDownload(Dictionary{{"collage-shape-templates", Dictionary{{"shape-1", cells}}}},
                                    "pack/x");
    EXPECT_EQ(doc->shapeNumberForCreativeLayoutInfo(info, 0), 1);
    info->strShapeIdentity = "gone/shape-1";
    // An identity that no shape carries, or no saved info at all, gives back the number passed in:
    // 7 here and 3 below.
    EXPECT_EQ(doc->shapeNumberForCreativeLayoutInfo(info, 7), 7);
    EXPECT_EQ(doc->shapeNumberForCreativeLayoutInfo(nullptr, 3), 3);
}

TEST_F(DocumentTest, AShapePreviewDrawsEachCellWithItsPhotoOrThePlaceholder) {
    addPhotos({solidImage(10, 10, {255, 0, 0})});
    auto doc = COLDataController::shared();
    // The previews show the photo as picked, not the turned copy the canvas shows.
    doc->getMediaPropertyByIndex(0)->imgImageMod = solidImage(10, 10, {0, 0, 0});
    // addPhotos set the type to 1 for the single photo. Type 2 asks for two-cell shapes, which
    // leaves the second cell without a photo and so brings out the placeholder.
    doc->setSelectedLayoutType(2);
    auto preview = doc->getShapeViewForShapeNo(1, 2, false);
    EXPECT_EQ(preview->frame(), Rect(0, 0, 300, 300));
    ASSERT_EQ(preview->subviews().size(), 2u);
    auto first = std::dynamic_pointer_cast<DrawingHelperView>(preview->subviews()[0]);
    auto second = std::dynamic_pointer_cast<DrawingHelperView>(preview->subviews()[1]);
    ASSERT_TRUE(first && second);
    // Pointers are compared, not pixels: the preview has to hold the very picture that was picked.
    // The black picture put in as the modified one would fail this.
    EXPECT_EQ(first->image, doc->getMediaPropertyByIndex(0)->imgImage);
    EXPECT_EQ(second->image, nullptr);
    EXPECT_EQ(second->backgroundColor(), COLDataController::previewPlaceholderColor());
    EXPECT_EQ(first->strokeColor, Color::white());
    EXPECT_TRUE(first->maskPath.has_value());
}

} // namespace
} // namespace collagetest
