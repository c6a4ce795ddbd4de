// The text store: adding, rebuilding and re-keying items, choosing the next selection,
// output-size copies and stored items coming back.

#include "tests/support/platform/UiTestFixture.h"
#include "tests/text/TextTestSupport.h"

#include "text/StyleController.h"

using namespace tintora;
using namespace uitest;
using platform::graphics::Color;
using platform::graphics::Size;

namespace {

// Both the store and the active container are shared by the whole process, so each test starts and
// ends by clearing them. Without that, items or a selection left by one test would change whether
// the add button works in the next.
class StyleControllerTest : public UiTest {
protected:
    static void SetUpTestSuite() { text_test::registerShippedFonts(); }
    // The containers and the store are emptied before the sizes are set, so each test works on an
    // empty 300 by 400 canvas. The expected centre of a new item, 150 by 200, follows from these
    // numbers.
    void SetUp() override {
        UiTest::SetUp();
        ResizeableContainerView::resetForTesting();
        store().resetStyleContainer();
        store().setCanvasSize({300, 400});
        store().setCanvasMaskSize({300, 400});
    }
    // The text state is cleared while the base fixture is still up, the reverse of the order in
    // SetUp.
    void TearDown() override {
        store().resetStyleContainer();
        ResizeableContainerView::resetForTesting();
        UiTest::TearDown();
    }
    static StyleController& store() { return StyleController::sharedInstance(); }
    // Adds an item and at once gives it a text of its own, because an untouched default item would
    // block the next add. The result is the rebuilt item: its identifier is not the one the add
    // returned, so callers must take it from here. Null means that the button added nothing or the
    // rebuild found no item.
    static StyleInfoModelPtr addRenamed(const std::string& text) {
        auto m = store().addNewButtonPressed(ResizeableContainerView::getActiveContainerView());
        if (!m) return nullptr;
        return store().updateStyleContainerViewBy(m->uniqueIdentifier, text, true, 1);
    }
};

} // namespace

TEST_F(StyleControllerTest, NewTextAddsUnlessTheSelectedItemIsTheUntouchedDefault) {
    // With an empty store a null container is enough to add; further down the same call adds
    // nothing because an item exists.
    auto first = store().addNewButtonPressed(nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->uniqueIdentifier, 1);
    EXPECT_EQ(first->strText, StyleController::kDefaultText);
    // Half of the 300 by 400 canvas set in SetUp.
    EXPECT_EQ(first->viewStyleContainer->center(), (platform::graphics::Point{150, 200}));
    EXPECT_FALSE(first->styleDetailInfo->arrMuLabelDetailInfo.empty()) << "laid out by the first style";

    // Selected and still the default text: nothing new.
    EXPECT_FALSE(store().addNewButtonPressed(ResizeableContainerView::getActiveContainerView()));
    EXPECT_EQ(store().countOfStyleInfoModel(), 1u);

    // The toolkit still holds a deselected container as the active one: an untouched default
    // item holds the button back whether or not it shows its handles.
    ResizeableContainerView::deselectAllContainerView();
    // Makes sure the next call passes a real container. With null it would only repeat the
    // separate case that follows it.
    ASSERT_TRUE(ResizeableContainerView::getActiveContainerView());
    EXPECT_FALSE(store().addNewButtonPressed(ResizeableContainerView::getActiveContainerView()));
    // No container at all, with items present: nothing is added either.
    EXPECT_FALSE(store().addNewButtonPressed(nullptr));
    EXPECT_EQ(store().countOfStyleInfoModel(), 1u);
    // A changed item lets the button add, selected or not.
    ASSERT_TRUE(store().updateStyleContainerViewBy(first->uniqueIdentifier, "HELLO", true, 1));
    ResizeableContainerView::deselectAllContainerView();
    // The active container now belongs to an item whose text was changed to HELLO, so this add
    // goes through although the item is deselected.
    auto second = store().addNewButtonPressed(ResizeableContainerView::getActiveContainerView());
    ASSERT_TRUE(second);
    EXPECT_EQ(store().countOfStyleInfoModel(), 2u);
}

TEST_F(StyleControllerTest, RebuildsReKeyAndKeepTheLayoutOnlyWhenNothingChanged) {
    auto item = addRenamed("SUMMER\nIN LISBON");
    ASSERT_TRUE(item);
    // The identifier is copied before the rebuild replaces it. Holding the layout pointer keeps
    // that object alive, so a later layout cannot land on the same address and look unchanged.
    const auto oldId = item->uniqueIdentifier;
    const auto layout = item->styleDetailInfo;

    // Text, flag and alignment repeat what addRenamed passed. The layout check that follows
    // compares pointers, so an equal but newly made layout would fail it.
    auto same = store().updateStyleContainerViewBy(oldId, "SUMMER\nIN LISBON", true, 1);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->styleDetailInfo, layout) << "same text, flag and alignment keep the layout";
    // Even a rebuild that changes nothing gives a new identifier and retires the old one. That is
    // why each later call here uses the identifier of the item returned last.
    EXPECT_NE(same->uniqueIdentifier, oldId);
    EXPECT_FALSE(store().findStyleInfoModelByID(oldId));
    EXPECT_EQ(store().findStyleInfoModelByID(same->uniqueIdentifier), same);

    // Only the alignment differs from the previous call, 0 instead of 1, so it alone must cause
    // the new layout.
    auto left = store().updateStyleContainerViewBy(same->uniqueIdentifier, "SUMMER\nIN LISBON", true, 0);
    ASSERT_TRUE(left);
    EXPECT_NE(left->styleDetailInfo, layout) << "a new alignment lays the text out again";
    EXPECT_EQ(left->textAlignment, 0);

    // Pinched far below what the new container allows: the rebuild clamps to its minimum.
    left->scale = 1e-4;
    // This overload takes a style index in place of a text and an alignment; the 2 is the index
    // checked on the result.
    auto styled = store().updateStyleContainerViewBy(left->uniqueIdentifier, 2, true);
    ASSERT_TRUE(styled);
    EXPECT_EQ(styled->styleIndex, 2);
    // Read from the rebuilt container, since the limit belongs to the container and not to the
    // stored item.
    const double minimum = styled->viewStyleContainer->flMinimumScale;
    // The pinch was 1e-4, so a minimum above 1e-3 proves that the scale was really raised. With a
    // tiny minimum the two checks that follow could pass without any clamping.
    ASSERT_GT(minimum, 1e-3) << "the container has a real minimum";
    EXPECT_DOUBLE_EQ(styled->viewStyleContainer->scale, minimum) << "never below the minimum content scale";
    EXPECT_DOUBLE_EQ(styled->scale, minimum) << "the item keeps the scale it shows";
    EXPECT_FALSE(store().updateStyleContainerViewBy(9999, 1, true))
        << "an unknown identifier changes nothing";
}

TEST_F(StyleControllerTest, NextSelectionAfterARemoval) {
    EXPECT_FALSE(store().nextPossibleStyleInfoModel(0)) << "nothing on an empty canvas";
    std::vector<std::int64_t> ids;
    for (const char* t : {"A", "B", "C"}) {
        // The default text has to be replaced each time, or the second pass would add nothing. The
        // identifiers kept are those after the rebuild, in the order of adding.
        auto m = addRenamed(t);
        ASSERT_TRUE(m);
        ids.push_back(m->uniqueIdentifier);
        ResizeableContainerView::deselectAllContainerView();
    }
    // The removed identifier is only passed as a question. Nothing leaves the store while the
    // table runs, so all four rows see the same three items.
    struct Case {
        std::int64_t removed, expected;
    } cases[] = {
        {ids[2], ids[1]}, // the newest goes: the next lower one
        {ids[0], ids[2]}, // any other: the newest
        {ids[1], ids[2]},
        {0, ids[2]}, // opening the tool: the newest
    };
    for (const auto& c : cases) {
        auto next = store().nextPossibleStyleInfoModel(c.removed);
        ASSERT_TRUE(next) << c.removed;
        EXPECT_EQ(next->uniqueIdentifier, c.expected) << c.removed;
    }
    // After these two removals only the third item is left. Asking about it must not offer the
    // item itself as the next selection.
    store().removeStyleInfoModel(ids[0]);
    store().removeStyleInfoModel(ids[1]);
    EXPECT_FALSE(store().nextPossibleStyleInfoModel(ids[2])) << "removing the last item selects nothing";
    // An empty list has no maximum, and the result says so instead of giving a number such as 0
    // that could pass for an identifier.
    EXPECT_EQ(StyleController::getMaxValue({}), std::nullopt);
    EXPECT_EQ(StyleController::getMaxValue({3, 9, 4}), 9);
}

TEST_F(StyleControllerTest, OutputCopyFillsTheTargetAndLeavesTheSelectionAlone) {
    auto item = addRenamed("HELLO");
    ASSERT_TRUE(item);
    // Taken before the copy is made, to compare with afterwards: building an output copy must not
    // move the user's selection.
    auto active = ResizeableContainerView::getActiveContainerView();
    // The target is wider than high while the canvas is higher than wide, so a copy that kept the
    // canvas size or shape would show in the bounds.
    auto copy = store().createFromExistingModel(item, Size{400, 300});
    ASSERT_TRUE(copy && copy->viewStyleContainer);
    EXPECT_EQ(copy->viewStyleContainer->contentView->bounds().size, (Size{400, 300}));
    EXPECT_EQ(ResizeableContainerView::getActiveContainerView(), active);
    // The copy's container carries an identifier, yet looking it up in the store finds nothing.
    EXPECT_FALSE(store().findStyleInfoModelByID(copy->viewStyleContainer->uniqueIdenfier))
        << "not registered";

    EXPECT_FALSE(store().createFromExistingModel(nullptr, Size{10, 10}));
}

TEST_F(StyleControllerTest, AStoredItemWithBrokenTextFormsStillComesBack) {
    // Built by hand like a record read from storage, with no container. The colour name, style
    // index, frames and font are each unusable, while the text, centre and scale are good and have
    // to survive.
    auto stored = std::make_shared<StyleInfoModel>();
    stored->strText = "KEPT";
    stored->strColorName = "no_such_swatch";
    stored->opacity = 0.6;
    stored->styleIndex = 99; // past the end of the font list
    stored->currentCenter = {100, 120};
    stored->scale = 0.5;
    stored->styleDetailInfo = std::make_shared<StyleDetailInfo>();
    stored->styleDetailInfo->strFrame = "{{broken";
    auto line = std::make_shared<LabelDetailInfo>();
    line->strText = platform::foundation::Value(std::string("KEPT"));
    line->strFontName = platform::foundation::Value(std::string("NoSuchFont-Regular"));
    line->flFontSize = platform::foundation::Value(20.0);
    line->strFrame = platform::foundation::Value(std::string("not a rect"));
    stored->styleDetailInfo->arrMuLabelDetailInfo = {line};

    store().styleFromAppLastState(stored);
    // The identifier is read only after the item went into the store, as this test never sets one.
    // The rebuild then has to cope with style index 99 and still return an item.
    auto back = store().updateStyleContainerViewBy(stored->uniqueIdentifier, stored->styleIndex, false);
    ASSERT_TRUE(back);
    EXPECT_EQ(store().countOfStyleInfoModel(), 1u) << "never dropped";
    // A swatch name that is not known falls back to black.
    EXPECT_EQ(back->color, Color::black());
    EXPECT_EQ(back->styleDetailInfo->getFrame(), platform::graphics::Rect());
    // Differs from the canvas centre of 150 by 200, so the stored position was used.
    EXPECT_EQ(back->viewStyleContainer->center(), (platform::graphics::Point{100, 120}));
    EXPECT_EQ(back->strText, "KEPT");
    // The stored 0.5 comes back unless the container's own minimum is higher, the same clamp as in
    // the rebuild test.
    EXPECT_DOUBLE_EQ(back->viewStyleContainer->scale, std::max(0.5, back->viewStyleContainer->flMinimumScale))
        << "the stored pinch comes back";

    // A real swatch name comes back as a pattern of that swatch.
    auto swatch = std::make_shared<StyleInfoModel>(*stored);
    swatch->strColorName = "text_color_gold";
    // The copied record still points to the first item's container. Clearing it keeps the two
    // items from sharing one view.
    swatch->viewStyleContainer.reset();
    store().styleFromAppLastState(swatch);
    EXPECT_TRUE(swatch->color.isPattern());
}

namespace {
// Counts through a pointer to the test's own integer, so the result can be read without keeping
// hold of the recorder. The integer has to outlive every tap sent to it.
struct DoubleTapRecorder : ResizeableContainerViewDelegate {
    int* doubleTaps;
    explicit DoubleTapRecorder(int* n) : doubleTaps(n) {}
    void doubleTapOnResizeableContainer(ResizeableContainerView&) override { ++*doubleTaps; }
};
} // namespace

TEST_F(StyleControllerTest, AContainerKeepsTheDelegateNothingElseHolds) {
    auto item = store().addNewButtonPressed(nullptr);
    ASSERT_TRUE(item);
    int doubleTaps = 0;
    // The temporary pointer is the only other owner and is gone after this statement. If the
    // container kept just a weak reference, the tap would reach nobody and the count would stay 0.
    item->viewStyleContainer->setCustomDelegate(std::make_shared<DoubleTapRecorder>(&doubleTaps));
    item->viewStyleContainer->handleDoubleTapGesture();
    EXPECT_EQ(doubleTaps, 1);
}

// A short line under a long one lands where its alignment puts it, in the drawn pixels.
TEST_F(StyleControllerTest, TheShortLineOfATextLandsWhereItsAlignmentPutsIt) {
    // The three bands do not overlap, so a line drawn with the wrong alignment cannot pass for the
    // right one.
    const struct {
        std::int64_t alignment;
        double low, high; // where the short line's middle may lie, as a share of the width
    } cases[] = {{0, 0.0, 0.3}, {1, 0.4, 0.6}, {2, 0.7, 1.0}};
    for (const auto& c : cases) {
        auto added = store().addNewButtonPressed(nullptr);
        ASSERT_TRUE(added);
        // The flag is false so that the line feed in the text decides the lines: ten wide letters
        // above two narrow ones.
        auto model =
            store().updateStyleContainerViewBy(added->uniqueIdentifier, "WWWWWWWWWW\nII", false, c.alignment);
        ASSERT_TRUE(model);
        auto content = store().createOutputContent(model, {400, 200});
        ASSERT_TRUE(content);
        auto image = content->snapshotImage(1);
        ASSERT_TRUE(image);
        // The dark pixels of the lower half: the short line.
        int minX = image->pixelWidth(), maxX = -1;
        // Starting at half the height leaves out the wide first line. The smallest x starts at the
        // image width and the largest at -1, so any dark pixel replaces both.
        for (int y = image->pixelHeight() / 2; y < image->pixelHeight(); ++y)
            for (int x = 0; x < image->pixelWidth(); ++x) {
                const Pixel p = pixelAt(image, x, y);
                // Only mostly opaque, dark pixels count, which leaves out the background and the
                // pale edges of the letters.
                if (p.a > 128 && p.r < 80 && p.g < 80 && p.b < 80) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
            }
        // If no pixel matched, the largest x is still -1 and the middle computed from it would
        // mean nothing.
        ASSERT_GE(maxX, 0) << "the short line is drawn, alignment " << c.alignment;
        // In an image 400 pixels wide, ink from 190 to 209 gives 199.5 / 400, about 0.499, inside
        // the band for alignment 1.
        const double middle = (minX + maxX) / 2.0 / image->pixelWidth();
        EXPECT_GE(middle, c.low) << "alignment " << c.alignment;
        EXPECT_LE(middle, c.high) << "alignment " << c.alignment;
        // The next pass adds with a null container again, which works only on an empty store.
        store().resetStyleContainer();
        ResizeableContainerView::resetForTesting();
    }
}
