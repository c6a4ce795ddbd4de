/*
 * The tests follow a template from property-list value to drawn outline. Dictionaries built in
 * memory go through the parser into the shared grid and shape stores, whose counts, order and
 * lookups are checked, and single cells are turned into Bezier paths at given sizes. The validator
 * gets malformed input that it must refuse and the packaged files that it must accept. Because the
 * stores are shared, a test that depends on exact counts or order resets or empties them first.
 */
#include "CollageFixture.h"

#include "collage/CollageTemplateValidator.h"
#include "collage/ParseCollageTemplates.h"

#include <algorithm>
#include <set>

namespace collagetest {
namespace {

using platform::graphics::BezierPath;

Value pointValue(double x, double y) {
    return Dictionary{{"x", x}, {"y", y}};
}

// Takes the corners in percent and writes one two-point line per side. The modulo leads the fourth
// line from (x0, y1) back to (x0, y0), which closes the outline.
Value lineCell(double x0, double y0, double x1, double y1) {
    Array outline;
    const double px[4] = {x0, x1, x1, x0}, py[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
        Array points;
        points.push_back(pointValue(px[i], py[i]));
        points.push_back(pointValue(px[(i + 1) % 4], py[(i + 1) % 4]));
        Dictionary element;
        element["lineinfo"] = std::move(points);
        outline.push_back(std::move(element));
    }
    Dictionary cell;
    cell["cellinfo"] = std::move(outline);
    return cell;
}

// A shape dictionary with one shape per entry of `cellCounts` (rectangular cells).
Value shapeFile(const std::vector<int>& cellCounts) {
    // Keys are numbered from 1 in the order of the counts, so {4, 2} gives shape-1 with four cells
    // and shape-2 with two. Cells are strips 10 % wide; even nine of them end at 90 and stay on
    // the canvas.
    Dictionary shapes;
    for (std::size_t k = 0; k < cellCounts.size(); ++k) {
        Array cells;
        for (int c = 0; c < cellCounts[k]; ++c)
            cells.push_back(lineCell(c * 10, 0, c * 10 + 10, 100));
        shapes["shape-" + std::to_string(k + 1)] = cells;
    }
    return Dictionary{{"collage-shape-templates", shapes}};
}

class TemplatesTest : public CollageTest {
protected:
    // A bundle holding only the given grid file.
    void useGridFile(const Value& root) {
        fs::path dir = m_root / "bundle";
        fs::create_directories(dir);
        // A failed ASSERT leaves only this helper, not the calling test. The bundle path is
        // changed last, once the file is in place.
        ASSERT_TRUE(
            platform::foundation::PropertyList::writeFile(dir / "CollageLayoutTemplates.plist", root));
        platform::foundation::Bundle::setMainPath(dir);
    }
    static std::vector<std::string> identities() {
        std::vector<std::string> out;
        for (auto& s : *CollageShapeTemplate::shared()->arrMultipleShape)
            out.push_back(s->strIdentity);
        return out;
    }
};

TEST_F(TemplatesTest, GridGroupsAreReadUpToTheFirstGapWithNumbersOrNumericTexts) {
    struct Case {
        std::vector<int> groups;
        std::vector<int> expectedCounts; // for types 0 … 10
    };
    // In the first case group 4 is in the file but group 3 is not, so reading stops after 2 and
    // type 4 stays empty. In the second no group is absent, yet 10 is still not read, because cell
    // counts end at 9.
    const Case cases[] = {
        {{1, 2, 4}, {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        // Every case needs an empty store, or layouts read for the previous case would be counted
        // again.
        resetCollageState();
        Dictionary groups;
        for (int n : c.groups) {
            Array cells;
            for (int i = 0; i < n; ++i) {
                Value cell;
                // Text and number forms are mixed within one cell on purpose: x and height are
                // texts, y and width are numbers. For two cells the second x is the text
                // "50.000000", which must read as 50.
                cell["x"] = std::to_string(i * 100.0 / n);
                cell["y"] = 0;
                cell["width"] = 100.0 / n;
                cell["height"] = "100";
                cells.push_back(cell);
            }
            groups["layouts-for-cells-" + std::to_string(n)] = Array{Dictionary{{"cells", cells}}};
        }
        useGridFile(Dictionary{{"collage-layout-templates", groups}});
        ParseCollageTemplates().parseCollageLayoutTemplates();
        auto store = CollageLayoutTemplates::shared();
        for (int t = 0; t <= 10; ++t)
            EXPECT_EQ(store->countLayoutsForLayoutType(t), c.expectedCounts[static_cast<std::size_t>(t)])
                << "type " << t;
        // Texts holding numbers read as numbers.
        expectRect(store->getLayoutInfoForLayoutType(2, 0)->getFrameRectInfoAtIndex(1), Rect(50, 0, 50, 100));
        // The group holds a single layout, so index 1 is just past its end. Both this and a
        // negative index give null.
        EXPECT_EQ(store->getLayoutInfoForLayoutType(2, 1), nullptr);
        EXPECT_EQ(store->getLayoutInfoForLayoutType(2, -1), nullptr);
    }
}

TEST_F(TemplatesTest, AnElementsFirstKnownKeyDecidesItsKind) {
    // Each list has the number of points its kind needs: two for a line, four for a curve and
    // three for a quadratic curve. Only the choice of key is therefore under test.
    Array p2{pointValue(0, 0), pointValue(100, 0)};
    Array p4{pointValue(0, 0), pointValue(100, 0), pointValue(30, 30), pointValue(60, 30)};
    Array p3{pointValue(0, 0), pointValue(100, 0), pointValue(50, 50)};
    // Two rectangles are given so that the test can tell which one counts: the last, as the
    // expected (10, 20, 30, 40) below shows.
    Array rects{Dictionary{{"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}},
                Dictionary{{"x", 10}, {"y", 20}, {"width", 30}, {"height", 40}}};
    struct Case {
        Value element;
        std::uint32_t type;
    };
    // The order of precedence is line, curve, quadratic curve, arc. Each of the first three cases
    // pairs a kind with the next one in that order, which fixes the whole chain. An element with
    // no known key is kept as type None and not dropped.
    const Case cases[] = {
        {Dictionary{{"lineinfo", p2}, {"curveinfo", p4}}, ShapePathTypeLine},
        {Dictionary{{"curveinfo", p4}, {"quadcurveinfo", p3}}, ShapePathTypeCurve},
        {Dictionary{{"quadcurveinfo", p3}, {"arcinfo", rects}}, ShapePathTypeQuadCurve},
        {Dictionary{{"arcinfo", rects}}, ShapePathTypeArc},
        {Dictionary{{"other", 1}}, ShapePathTypeNone},
    };
    for (const auto& c : cases) {
        Value root = Dictionary{{"collage-shape-templates",
                                 Dictionary{{"shape-1", Array{Dictionary{{"cellinfo", Array{c.element}}}}}}}};
        auto shapes = ParseCollageTemplates::readShapes(root, "test");
        ASSERT_EQ(shapes.size(), 1u);
        auto path = shapes[0]->getCellInfoByIndex(0)->getSinglePathByIndex(0);
        EXPECT_EQ(path->getPathType(), c.type) << describe(c.element);
        if (c.type == ShapePathTypeArc) expectRect(path->getCircleRectForSinglePath(), Rect(10, 20, 30, 40));
    }
}

// Shapes are ordered most cells first by the exchange sort, which does not keep equal counts
// in their merge order: adding a pack can swap two shapes' numbers.
TEST_F(TemplatesTest, ShapesFollowTheExchangeSortAndShapeNumbersFollowIt) {
    auto store = CollageShapeTemplate::shared();
    // Emptying the store removes shapes that are already loaded, so the positions below depend
    // only on the packs merged here.
    store->addShapesForCollageTemplate({});
    ParseCollageTemplates reader;
    // 4, 2, 3, 4 merged at once: both four-cell shapes first, in their order.
    reader.parseDownloadedCollageShapeTemplates(shapeFile({4, 2, 3, 4}), "x");
    // The sort swaps whenever a later shape has more cells than the one at the current position.
    // Counts 4, 2, 3, 4 become 4, 3, 2, 4, then 4, 4, 2, 3, and finally 4, 4, 3, 2.
    EXPECT_EQ(identities(), (std::vector<std::string>{"x/shape-1", "x/shape-4", "x/shape-3", "x/shape-2"}));

    store->addShapesForCollageTemplate({});
    reader.parseDownloadedCollageShapeTemplates(shapeFile({3, 3, 2}), "a");
    EXPECT_EQ(identities(), (std::vector<std::string>{"a/shape-1", "a/shape-2", "a/shape-3"}));
    // The new shape is appended, giving 3a, 3b, 2, 4. The first pass exchanges 3a with the 4,
    // which puts 3a last: 4, 3b, 2, 3a. A later pass exchanges 2 with 3a. That leaves 3b ahead of
    // 3a, so a shape number stored before a merge may afterwards mean a different shape, while the
    // identity still finds the right one.
    reader.parseDownloadedCollageShapeTemplates(shapeFile({4}), "b");
    // 4, 3b, 3a, 2: the two three-cell shapes swap their numbers.
    EXPECT_EQ(identities(), (std::vector<std::string>{"b/shape-1", "a/shape-2", "a/shape-1", "a/shape-3"}));
    // A pack without any shapes must leave the existing ones in place.
    reader.parseDownloadedCollageShapeTemplates(Dictionary{}, "empty");
    EXPECT_EQ(store->getShapeCount(), 4);

    struct Lookup {
        std::int64_t shapeNo, type, index;
    };
    // The number counts from 1, starting at the first shape with that many cells. Three-cell
    // shapes begin at index 1, so number 2 is index 2. Number 3 runs on to index 3, which is the
    // two-cell shape, and number 5 goes past the list and gives 0. Since 0 is also the index of a
    // real shape, a caller has to check the cell count of what it gets.
    const Lookup lookups[] = {{1, 3, 1}, {2, 3, 2}, {3, 3, 3}, {5, 3, 0}, {1, 4, 0}, {1, 2, 3}, {0, 3, 0}};
    for (const auto& l : lookups)
        EXPECT_EQ(store->getIndexForShapeNo(l.shapeNo, l.type), l.index) << l.shapeNo << " of " << l.type;
    EXPECT_EQ(store->getNumberOfShapeLayoutForLayoutType(3), 2);
    EXPECT_EQ(store->getIndexForShapeIdentity("a/shape-2"), 1);
    // An unknown identity gives -1, and the lookup by index answers -1 with null, so the two can
    // be chained.
    EXPECT_EQ(store->getIndexForShapeIdentity("nope"), -1);
    EXPECT_EQ(store->getShapeInfoByIndex(4), nullptr);
    EXPECT_EQ(store->getShapeInfoByIndex(-1), nullptr);
}

TEST_F(TemplatesTest, OutlinesMoveOnlyAtTheFirstElementAndAnOvalReplacesWhatCameBefore) {
    auto line = [](Point a, Point b) {
        auto p = std::make_shared<SinglePath>();
        p->addPointsForSinglePath({a, b}, ShapePathTypeLine);
        return p;
    };
    auto oval = std::make_shared<SinglePath>();
    oval->addArcsForSinglePath(Rect(10, 20, 30, 40), ShapePathTypeArc);

    // The line reaches (100, 100), so if it were kept the bounds would extend to (200, 400).
    // Bounds equal to the oval's own box show that the oval has replaced it. Scaled to 200 × 400,
    // the box (10, 20, 30, 40) becomes (20, 80, 60, 160).
    CellInfo lineThenOval;
    lineThenOval.addPathsForCell({line({0, 0}, {100, 100}), oval});
    BezierPath expectedOval = BezierPath::ovalInRect(Rect(20, 80, 60, 160));
    // The cell closes its outline, so the expected path is closed too; otherwise the element
    // counts would differ.
    expectedOval.close();
    EXPECT_EQ(lineThenOval.getBezierPathForWidth(200, 400, 0, 0).elements().size(),
              expectedOval.elements().size());
    expectRect(lineThenOval.getBezierPathForWidth(200, 400, 0, 0).bounds(), Rect(20, 80, 60, 160));

    // A, B, C with the second line written from X: the same closed triangle.
    CellInfo triangle;
    // Only the first element contributes its start point. Later ones continue from the current
    // point, so (77, 77) is ignored and the path is a move, three lines and a close.
    triangle.addPathsForCell({line({0, 0}, {100, 0}), line({77, 77}, {50, 100}), line({50, 100}, {0, 0})});
    const auto& elements = triangle.getBezierPathForWidth(100, 100, 0, 0).elements();
    ASSERT_EQ(elements.size(), 5u);
    EXPECT_EQ(elements[0].op, BezierPath::Op::Move);
    EXPECT_EQ(elements[2].p[0], (Point{50, 100}));
    EXPECT_EQ(elements[4].op, BezierPath::Op::Close);
    // Without a size the path is in percent. At height 50 the triangle spans x from 25 to 75, so
    // (50, 50) is inside; at height 90 it spans only 45 to 55, so (90, 90) is outside.
    EXPECT_TRUE(triangle.getBezierPath().contains({50, 50}));
    EXPECT_FALSE(triangle.getBezierPath().contains({90, 90}));

    // The same size with other offsets is placed elsewhere; percent maps to points.
    Rect a = triangle.getBezierPathForWidth(300, 200, 0, 0).bounds();
    // Width and height are the same as in the call before, so a path remembered by size alone
    // would come back at the old position.
    Rect b = triangle.getBezierPathForWidth(300, 200, 7.5, 2.5).bounds();
    expectRect(a, Rect(0, 0, 300, 200));
    expectRect(b, Rect(7.5, 2.5, 300, 200));
}

TEST_F(TemplatesTest, TheValidatorRefusesHostileShapeListsWithAReason) {
    // Wraps one element in an otherwise complete file with one shape and one cell, so a refusal
    // must be due to the element.
    auto withElement = [](Value element) {
        return Value(Dictionary{{"collage-shape-templates",
                                 Dictionary{{"shape-1", Array{Dictionary{{"cellinfo", Array{element}}}}}}}});
    };
    Array tenCells;
    for (int i = 0; i < 10; ++i)
        tenCells.push_back(lineCell(0, 0, 10, 10));
    struct Case {
        const char* name;
        Value root;
        const char* mentions;
    };
    // Each entry breaks one rule and names a fragment the reason has to contain, so a refusal for
    // some other cause does not pass. NaN deserves its own case: ordered comparisons with it are
    // false, so a test that only asks for too small or too large would let it through.
    const Case cases[] = {
        {"not a dictionary", Array{}, "root"},
        {"no shapes", Dictionary{{"collage-shape-templates", Dictionary{}}}, "no shapes"},
        {"one-point line", withElement(Dictionary{{"lineinfo", Array{pointValue(1, 1)}}}), "2 points"},
        {"three-point line",
         withElement(Dictionary{{"lineinfo", Array{pointValue(1, 1), pointValue(2, 2), pointValue(3, 3)}}}),
         "2 points"},
        {"five-point curve",
         withElement(Dictionary{{"curveinfo", Array{pointValue(1, 1), pointValue(2, 2), pointValue(3, 3),
                                                    pointValue(4, 4), pointValue(5, 5)}}}),
         "4 points"},
        {"NaN", withElement(Dictionary{{"lineinfo", Array{pointValue(std::nan(""), 1), pointValue(2, 2)}}}),
         "range"},
        {"far away", withElement(Dictionary{{"lineinfo", Array{pointValue(1e9, 1), pointValue(2, 2)}}}),
         "range"},
        {"word",
         withElement(Dictionary{{"lineinfo", Array{Dictionary{{"x", "abc"}, {"y", 1}}, pointValue(2, 2)}}}),
         "not a number"},
        {"ten cells", Dictionary{{"collage-shape-templates", Dictionary{{"shape-1", tenCells}}}},
         "1 to 9 cells"},
        {"no ovals", withElement(Dictionary{{"arcinfo", Array{}}}), "arcinfo"},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_FALSE(CollageTemplateValidator::validateShapeFile(c.root, &reason)) << c.name;
        EXPECT_NE(reason.find(c.mentions), std::string::npos) << c.name << ": " << reason;
    }
    std::string reason;
    // Nine cells is the upper limit and must be accepted, next to the ten that are refused above.
    EXPECT_TRUE(CollageTemplateValidator::validateShapeFile(shapeFile({2, 9}), &reason)) << reason;
}

TEST_F(TemplatesTest, PackagedTemplatesPassTheChecksTileTheCanvasAndUseEveryKindAndAlignment) {
    auto& bundle = platform::foundation::Bundle::main();
    std::set<std::string> kinds, alignments;
    for (std::string name : {"CollageShapeTemplates", "creative0", "creative1", "creative2", "creative3"}) {
        std::string reason;
        auto root =
            CollageTemplateValidator::readDictionaryFile(bundle.pathForResource(name, "plist"), &reason);
        // The loop below dereferences the root, so an unreadable file has to end the test here.
        ASSERT_TRUE(root) << name << ": " << reason;
        EXPECT_TRUE(CollageTemplateValidator::validateShapeFile(*root, &reason)) << name << ": " << reason;
        for (auto& [key, cells] : *(*root)["collage-shape-templates"].asDictionary())
            for (auto& cell : *cells.asArray()) {
                // Collects every key used in an outline. The comparison after the loop thus
                // demands all four kinds and also fails on any key outside them.
                for (auto& e : *cell["cellinfo"].asArray())
                    for (auto& [k, v] : *e.asDictionary())
                        kinds.insert(k);
                // Padding data is optional for a cell, so its alignment is read only where one is
                // present.
                if (cell["PaddingInfo"].contains("cellAlignment"))
                    alignments.insert(*cell["PaddingInfo"]["cellAlignment"].asString());
            }
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"arcinfo", "curveinfo", "lineinfo", "quadcurveinfo"}));
    std::set<std::int64_t> numbers;
    for (auto& a : alignments)
        numbers.insert(ShapeCellViewPaddingInfo::getAlignmentNoFor(a));
    // All nine positions must occur in the packaged shapes. A misspelt name maps to 4, so the
    // position it was meant for would be absent from the set unless another cell uses it.
    EXPECT_EQ(numbers, (std::set<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    std::string reason;
    auto grid = CollageTemplateValidator::readDictionaryFile(
        bundle.pathForResource("CollageLayoutTemplates", "plist"), &reason);
    ASSERT_TRUE(grid) << reason;
    EXPECT_TRUE(CollageTemplateValidator::validateGridFile(*grid, &reason)) << reason;

    auto doc = COLDataController::shared();
    auto gridStore = doc->getCollageLayoutTemplates();
    auto shapeStore = doc->getCollageShapeTemplates();
    EXPECT_GE(gridStore->countLayoutsForLayoutType(1), 1);
    for (int n = 1; n <= 9; ++n) {
        // One photo needs only a single grid layout, checked above; from two photos on there must
        // be at least four to choose from.
        if (n >= 2) {
            EXPECT_GE(gridStore->countLayoutsForLayoutType(n), 4) << n;
        }
        // Up to six cells at least two shapes are required, and from seven to nine at least one.
        EXPECT_GE(shapeStore->getNumberOfShapeLayoutForLayoutType(n), n <= 6 ? 2 : 1) << n;
        for (int k = 0; k < gridStore->countLayoutsForLayoutType(n); ++k) {
            auto layout = gridStore->getLayoutInfoForLayoutType(n, k);
            ASSERT_EQ(layout->arrFrameInfo.size(), static_cast<std::size_t>(n));
            // Every pixel of a 1000 × 1000 raster lies in exactly one cell.
            std::vector<std::uint8_t> hits(1000 * 1000, 0);
            for (auto& r : layout->arrFrameInfo) {
                // One percent is ten raster pixels. The far edge is rounded as a sum, not as
                // rounded start plus rounded width, so neighbours that share an edge agree on it:
                // 33.3333 + 33.3333 and a start of 66.6666 both round to 667.
                long x0 = std::lround(r.x() * 10), x1 = std::lround((r.x() + r.width()) * 10);
                long y0 = std::lround(r.y() * 10), y1 = std::lround((r.y() + r.height()) * 10);
                // Clamping keeps the index within the raster when a cell reaches past the canvas.
                for (long y = std::max(0L, y0); y < std::min(1000L, y1); ++y)
                    for (long x = std::max(0L, x0); x < std::min(1000L, x1); ++x)
                        ++hits[static_cast<std::size_t>(y * 1000 + x)];
            }
            // A gap leaves a pixel at 0 and an overlap raises it to 2 or more, so only an exact
            // tiling has 1 everywhere.
            EXPECT_TRUE(std::all_of(hits.begin(), hits.end(), [](std::uint8_t h) { return h == 1; }))
                << n << " photos, layout " << k;
        }
    }
    for (int i = 0; i < shapeStore->getShapeCount(); ++i) {
        auto shape = shapeStore->getShapeInfoByIndex(i);
        for (int c = 0; c < shape->getCellCount(); ++c) {
            Rect b = shape->getCellInfoByIndex(c)->getBezierPathForWidth(1000, 1000, 0, 0).bounds();
            // The allowance of 0.001 on every side absorbs rounding in the scaled points; the
            // rectangle ends at 1000.001.
            EXPECT_TRUE(Rect(-0.001, -0.001, 1000.002, 1000.002).contains(b))
                << shape->strIdentity << " cell " << c;
        }
    }
}

} // namespace
} // namespace collagetest
