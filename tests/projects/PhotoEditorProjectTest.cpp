/*
 * Stores a photo editor project's tone, curve, vignette, blur, sticker and text data, then checks
 * what comes back. A typical test builds a project with create(), changes it through the project's
 * own methods, calls save() and compares what a relaunched project reads. Some tests go under the
 * project and read or delete rows through the ProjectManager context, to see what is really stored
 * or to simulate missing rows. The manager, its context, the free space override and the
 * StyleController are shared, so the order of changes, saves and relaunches matters.
 */
#include "ProjectsFixture.h"

#include "projects/model/ArtworkDTO.h"
#include "projects/model/CurveTuneDTO.h"
#include "projects/model/StyleInfoDTO.h"
#include "projects/model/TuneDTO.h"
#include "projects/services/PhotoEditorProject.h"
#include "tests/support/StoreFaults.h"
#include "text/StyleController.h"

using namespace tintora;
using namespace tintora::testing;
using platform::foundation::Array;
using platform::foundation::Dictionary;
using platform::graphics::AffineTransform;
using platform::graphics::Point;
using platform::graphics::Rect;
using platform::graphics::Size;
using vrnkit::VRCoreObject;
namespace dispatch = platform::foundation::dispatch;

namespace {

// Adds helpers for building, reopening and querying a project to the general projects fixture.
// They go through the shared ProjectManager, so a project made by create() is the one a later
// reopen() looks up.
class PhotoEditorProjectTest : public ProjectsTest {
protected:
    // A new project with its photo and thumbnail written, so its record is stored.
    std::shared_ptr<PhotoEditorProject> create() {
        auto project = std::dynamic_pointer_cast<PhotoEditorProject>(
            ProjectManager::shared().createProjectForType(ProjectTypePhotoEditor));
        project->setOriginalImage(solidImage(8, 8, {3, 2, 1}));
        project->saveThumbImageOnMain(solidImage(8, 8, {3, 2, 1}));
        project->save();
        return project;
    }
    // Relaunches first, so the project is looked up again afterwards instead of being the object
    // the test already holds. Index 0 is the right one because a test here creates a single
    // project; a second one would make this lookup ambiguous.
    std::shared_ptr<PhotoEditorProject> reopen() {
        relaunch();
        return std::dynamic_pointer_cast<PhotoEditorProject>(ProjectManager::shared().projectAtIndex(0));
    }
    // Queries the rows by project guid and bypasses the project's own tune list, so a test can see
    // or delete what is stored while the project in memory keeps its tunes.
    std::vector<std::shared_ptr<TuneDTO>> tuneRows(const std::string& g) {
        return VRCoreObject::read<TuneDTO>({{"projectGuid", g}}, ProjectManager::getContext());
    }
};

TEST_F(PhotoEditorProjectTest, ANewProjectHasElevenToneRowsAndNothingElse) {
    auto project = create();
    std::string g = project->guid();
    relaunch();
    auto rows = tuneRows(g);
    ASSERT_EQ(rows.size(), 11u);
    // The set drops repeated ids, so two rows of the same kind would leave fewer than 11. It is
    // also ordered, so rbegin() is the largest id: with ids counted from 0, a gap would push it
    // past 10.
    std::set<std::int64_t> ids;
    for (auto& r : rows)
        ids.insert(r->integerForKey("tuneID"));
    EXPECT_EQ(ids.size(), 11u);
    EXPECT_EQ(*ids.rbegin(), 10);
    auto context = ProjectManager::getContext();
    EXPECT_TRUE(VRCoreObject::read<ArtworkDTO>({{"projectGuid", g}}, context).empty());
    EXPECT_TRUE(VRCoreObject::read<StyleInfoDTO>({{"projectGuid", g}}, context).empty());
    EXPECT_TRUE(VRCoreObject::read<CurveTuneDTO>({{"projectGuid", g}}, context).empty());
}

TEST_F(PhotoEditorProjectTest, ToneRowsAreMatchedByKindNotPosition) {
    auto project = create();
    std::string g = project->guid();
    // Leave rows for kinds 0-7 only, and change kind 5 (warmth).
    for (auto& row : tuneRows(g))
        if (row->integerForKey("tuneID") > 7) row->deleteFromContext();
    // Commits the deletions before the project saves, so that save finds kinds 8, 9 and 10 without
    // a row and has to add them again.
    ProjectManager::getContext()->save();
    // The slider position has to be set before the conversion, which derives the value from it:
    // position 50 becomes 6000 for this kind, as checked after reopening. The tint below gets its
    // value directly, with no conversion.
    project->getTune(TuneKindWarmify)->sliderValue = 50;
    project->getTune(TuneKindWarmify)->convertValueFromSliderValue();
    project->getTune(TuneKindTint)->value = 42;
    ASSERT_TRUE(project->save());

    auto reopened = reopen();
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(reopened->tunes.size(), 11u);
    for (std::int64_t id = 0; id < 11; ++id)
        EXPECT_EQ(reopened->getTune(id)->tuneID, id);
    EXPECT_FLOAT_EQ(reopened->getTune(TuneKindWarmify)->value, 6000.0f);
    EXPECT_FLOAT_EQ(reopened->getTune(TuneKindTint)->value, 42.0f); // the missing row was added by kind
    // Nothing in this test changes the highlights, so 100 is the slider position this kind has by
    // itself.
    EXPECT_FLOAT_EQ(reopened->getTune(TuneKindHighlights)->sliderValue, 100.0f);
    // Kinds run from 0 to 10, so 11 is the first id past the end, and the lookup answers null for
    // it.
    EXPECT_EQ(reopened->getTune(11), nullptr);
}

TEST_F(PhotoEditorProjectTest, ReopeningWithoutToneRowsStillGivesEveryKind) {
    auto project = create();
    for (auto& row : tuneRows(project->guid()))
        row->deleteFromContext();
    // Saves the context and not the project, because a project save would add the missing rows
    // again, as the previous test shows.
    ProjectManager::getContext()->save();
    // getTunes() comes back empty once the rows are gone, while the tunes member of the reopened
    // project below still holds all eleven kinds.
    EXPECT_TRUE(project->getTunes().empty());
    auto reopened = reopen();
    ASSERT_EQ(reopened->tunes.size(), 11u);
    EXPECT_NE(reopened->getTune(3), nullptr);
}

// A stored curve holds at most the points the editor places: a row with more is damaged and
// is not read point by point (the editor puts the identity curve in its place).
TEST_F(PhotoEditorProjectTest, AStoredCurveWithMorePointsThanACurveHoldsIsNotRead) {
    auto project = create();
    // Builds n points on the diagonal, from 0 up to just below 1: n = 4 gives 0, 0.25, 0.5 and
    // 0.75 for both coordinates.
    auto curveOf = [](std::size_t n) {
        std::vector<Point> points;
        for (std::size_t i = 0; i < n; ++i)
            points.push_back({double(i) / double(n), double(i) / double(n)});
        return points;
    };
    const std::size_t bound = CurveTune::kMaxPoints;
    // Tries the limit itself, one point more, and a count far beyond it. The three types differ so
    // that the results can be told apart after reading.
    project->saveCurveTunes({CurveTune::initWithType(0, curveOf(bound)),
                             CurveTune::initWithType(1, curveOf(bound + 1)),
                             CurveTune::initWithType(2, curveOf(100000))});
    project->save();
    auto curves = reopen()->getCurveTunes();
    // A damaged row still yields a curve, just one without points. This count matters for the
    // checks below, since the map would also answer 0 for a type that never came back.
    ASSERT_EQ(curves.size(), 3u);
    std::map<std::int64_t, std::size_t> points;
    for (const auto& c : curves)
        points[c->type] = c->points.size();
    EXPECT_EQ(points[0], bound);
    EXPECT_EQ(points[1], 0u);
    EXPECT_EQ(points[2], 0u);
}

TEST_F(PhotoEditorProjectTest, SavingCurvesTwiceKeepsOnlyTheSecondList) {
    auto project = create();
    project->saveCurveTunes({CurveTune::initWithType(0, {{0, 0}, {0.5, 0.7}, {1, 1}}),
                             CurveTune::initWithType(1, {{0, 0.1}, {1, 0.9}})});
    project->save();
    // The second list shares no type with the first, so a row left over from types 0 or 1 would
    // raise the count above one.
    project->saveCurveTunes({CurveTune::initWithType(3, {{0.25, 0.125}, {1, 1}})});
    project->saveVignettes({VignetteBrightness::initWithType(1, 0.3, -1, 1, Rect(10, 20, 30, 40))});
    project->saveLensBlurControls({LensBlurControl::initWithType(2, 0.7, 0.1, 0.9, Rect(1, 2, 3, 4))});
    project->save();
    auto reopened = reopen();
    auto curves = reopened->getCurveTunes();
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0]->type, 3);
    // These coordinates are exact in binary floating point, so they can be compared without a
    // tolerance.
    EXPECT_EQ(curves[0]->points, (std::vector<Point>{{0.25, 0.125}, {1, 1}}));
    auto v = reopened->getVignettes();
    ASSERT_EQ(v.size(), 1u);
    // The value passes through single precision on its way to the store. 0.3f widened to double is
    // about 0.300000012, so comparing with plain 0.3 would fail.
    EXPECT_EQ(v[0]->value, static_cast<double>(0.3f));
    EXPECT_EQ(v[0]->circleFrame, Rect(10, 20, 30, 40));
    auto l = reopened->getLensBlurControls();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0]->sliderMaxValue, static_cast<double>(0.9f));
    EXPECT_EQ(l[0]->circleFrame, Rect(1, 2, 3, 4));
}

TEST_F(PhotoEditorProjectTest, StickersKeepGeometryAndTheirImageThroughASave) {
    auto project = create();
    auto withContainer = std::make_shared<ArtworkModel>();
    withContainer->imgArtwork = solidImage(6, 6, {0, 200, 0});
    withContainer->flOpacity = 0.7;
    withContainer->isColorable = true;
    withContainer->colorSelectedIndex = 4;
    withContainer->strColorPatternImageName = "pattern_3";
    withContainer->artworksContainerView =
        ResizeableContainerView::initWithContentView<ArtworksContainerView>(
            platform::ui::View::create(Rect(0, 0, 30, 10)));
    // The bounds of 40 by 20 around the centre (100, 80) give the expected frame: x = 100 - 20 =
    // 80 and y = 80 - 10 = 70. The content view keeps its own size of 30 by 10, which is stored
    // separately.
    withContainer->artworksContainerView->setBounds(Rect(0, 0, 40, 20));
    withContainer->artworksContainerView->setCenter({100, 80});
    withContainer->artworksContainerView->setTransform(AffineTransform::rotation(0.5).scaled(2, 2));
    auto bare = std::make_shared<ArtworkModel>();
    project->addArtwork(withContainer);
    // The row that names the sticker's file was stored after the file was written.
    EXPECT_TRUE(fs::is_regular_file(Project::getImagePath(withContainer->guid + ".png")));
    project->addArtwork(bare);
    dispatch::settle();
    EXPECT_EQ(withContainer->frame, Rect(80, 70, 40, 20)); // measured with the identity transform
    // Measuring the frame must leave the rotation and scale on the view, or the sticker would
    // visibly change when it is added.
    EXPECT_EQ(withContainer->artworksContainerView->transform(), AffineTransform::rotation(0.5).scaled(2, 2));
    // Copied before the removal and the relaunch, because the checks on the reopened project
    // compare against the kept guid.
    std::string removedGuid = bare->guid, keptGuid = withContainer->guid;
    project->removeArtwork(removedGuid);
    ASSERT_TRUE(project->save());

    auto reopened = reopen();
    auto stickers = reopened->getArtWorks();
    ASSERT_EQ(stickers.size(), 1u);
    auto& s = stickers[0];
    EXPECT_EQ(s->guid, keptGuid);
    EXPECT_EQ(s->flOpacity, static_cast<double>(0.7f));
    EXPECT_TRUE(s->isColorable);
    EXPECT_EQ(s->colorSelectedIndex, 4);
    EXPECT_EQ(s->strColorPatternImageName, "pattern_3");
    EXPECT_EQ(s->frame, Rect(80, 70, 40, 20));
    EXPECT_EQ(s->transform, AffineTransform::rotation(0.5).scaled(2, 2));
    // This is the size of the content view, not the 40 by 20 bounds of the container around it.
    EXPECT_EQ(s->sizeContentView, Size(30, 10));
    EXPECT_EQ(s->strImageName, keptGuid + ".png");
    ASSERT_NE(s->imgArtwork, nullptr);
    EXPECT_EQ(s->imgArtwork->pixelWidth(), 6);
}

// Overlapping stickers must stack as they were placed, in this process and after reopening
// (sticker guids are random, so any order by guid would shuffle them).
TEST_F(PhotoEditorProjectTest, StickersComeBackInTheOrderTheyWerePlaced) {
    auto project = create();
    std::vector<std::string> placed;
    for (int i = 0; i < 8; ++i) {
        auto sticker = std::make_shared<ArtworkModel>();
        sticker->flOpacity = 0.1 * (i + 1);
        project->addArtwork(sticker);
        placed.push_back(sticker->guid);
    }
    // Takes one from the middle, so the order has to hold across a gap. The expected list drops
    // the same entry, which leaves seven; a random order would match it once in 5040 times.
    project->removeArtwork(placed[3]);
    placed.erase(placed.begin() + 3);
    ASSERT_TRUE(project->save());
    auto guids = [](const std::vector<ArtworkModelPtr>& stickers) {
        std::vector<std::string> out;
        for (const auto& s : stickers)
            out.push_back(s->guid);
        return out;
    };
    // Checks the project in memory first and then the reopened one, since both have to give the
    // same stacking order.
    EXPECT_EQ(guids(project->getArtWorks()), placed);
    EXPECT_EQ(guids(reopen()->getArtWorks()), placed);
}

TEST_F(PhotoEditorProjectTest, AStickerWithoutAContainerIsStoredWithZeroGeometry) {
    auto project = create();
    auto bare = std::make_shared<ArtworkModel>();
    project->addArtwork(bare);
    // The row is found without a project save, so addArtwork() itself puts it into the context.
    auto row = VRCoreObject::readByGuid<ArtworkDTO>(bare->guid, ProjectManager::getContext());
    ASSERT_NE(row, nullptr);
    // With no container there is nothing to measure, and the stored transform is six zeros. That
    // is not the identity, which has ones on its diagonal, so a reader cannot take it for an
    // unrotated sticker.
    EXPECT_EQ(row->stringForKey("strTransform"), "[0, 0, 0, 0, 0, 0]");
    EXPECT_EQ(bare->frame, Rect::zero());
    EXPECT_EQ(row->stringForKey("stickerFileName"), ""); // no image, no file
}

TEST_F(PhotoEditorProjectTest, NothingIsAddedWithoutFreeSpace) {
    auto project = create();
    // Counted after create(), so the project's own files are included and any later difference
    // comes from the two refused additions.
    const auto filesBefore = std::distance(fs::directory_iterator(documents()), fs::directory_iterator());
    // 100 shifted left by 20 bits is 100 MiB, which is below what adding a sticker or a text item
    // requires.
    platform::foundation::Sandbox::setFreeSpaceOverride(100ull << 20);
    auto sticker = std::make_shared<ArtworkModel>();
    sticker->imgArtwork = solidImage(4, 4, {1, 1, 1});
    // The caller learns why, so it can tell the user.
    EXPECT_EQ(project->addArtwork(sticker), PhotoEditorProject::ArtworkStoreResult::NoSpace);
    project->addStyle(std::make_shared<StyleInfoModel>());
    dispatch::settle();
    // A refused item must not stay in the project's lists either, or a later save could treat it
    // as part of the project.
    EXPECT_TRUE(project->artWorks.empty());
    EXPECT_TRUE(project->styles.empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(documents()), fs::directory_iterator()), filesBefore);
}

// Fills a text item with distinct, mostly non-default values, so a field that is lost or swapped
// shows up when read back. Numbers such as 1.1 and 0.4 change when narrowed to single precision,
// while 24.5 and 220.25 do not. The parameter sets the one field in which two such items differ.
StyleInfoModelPtr makeStyle(bool imageAsLayer) {
    auto m = std::make_shared<StyleInfoModel>();
    m->styleIndex = 3;
    m->colorIndex = 9;
    m->textAlignment = 1;
    m->scale = 1.1;
    m->opacity = 0.4;
    m->arg = 0.3;
    m->strText = "Hello";
    m->strColorName = "FF0000";
    m->initialPoint = {12.5, 8};
    m->currentCenter = {150, 220.25};
    m->currentTransform = AffineTransform::rotation(0.2);
    m->isSelectedStyle = true;
    m->autoLineBreak = true;
    auto d = std::make_shared<StyleDetailInfo>();
    d->strFrame = "{{0, 0}, {100, 40}}";
    d->strBackgroundImage = "bg_2";
    d->rectBackgroundFrame = Rect(1, 2, 300, 40);
    d->hasBackgroundImage = true;
    d->boolImageAsLayer = imageAsLayer;
    d->xPosEnum = StylePositionCenter;
    d->yPosEnum = StylePositionEnd;
    auto line = std::make_shared<LabelDetailInfo>();
    line->labelType = 2;
    line->strText = "Hello";
    line->flFontSize = 24.5;
    line->flRadius = 12.5;
    line->flShiftV = 0.1;
    line->anchorPoint = {0.5, 1};
    line->boolDrawTextInRect = true;
    // The second label gets no text, so its strText stays null; this tells an absent text from an
    // empty one after reading.
    auto blank = std::make_shared<LabelDetailInfo>();
    d->arrMuLabelDetailInfo = {line, blank};
    m->styleDetailInfo = d;
    return m;
}

TEST_F(PhotoEditorProjectTest, TextItemsReadBackFieldForField) {
    auto project = create();
    project->addStyle(makeStyle(false));
    project->addStyle(makeStyle(true));
    ASSERT_TRUE(project->save());
    auto reopened = reopen();
    auto styles = reopened->getStyles();
    ASSERT_EQ(styles.size(), 2u);
    int layers = 0;
    for (auto& s : styles) {
        EXPECT_EQ(s->styleIndex, 3);
        EXPECT_EQ(s->colorIndex, 9);
        EXPECT_EQ(s->textAlignment, 1);
        EXPECT_EQ(s->scale, static_cast<double>(1.1f));
        EXPECT_EQ(s->opacity, static_cast<double>(0.4f));
        EXPECT_EQ(s->strText, "Hello");
        EXPECT_EQ(s->currentCenter, Point(150, 220.25));
        EXPECT_EQ(s->currentTransform, AffineTransform::rotation(0.2));
        EXPECT_TRUE(s->isSelectedStyle && s->autoLineBreak);
        auto& d = s->styleDetailInfo;
        EXPECT_EQ(d->rectBackgroundFrame, Rect(1, 2, 300, 40));
        EXPECT_EQ(d->strBackgroundImage, "bg_2");
        EXPECT_EQ(d->yPosEnum, StylePositionEnd);
        // The two items may come back in either order, so the flag is summed instead of being tied
        // to a position: one true and one false give 1.
        layers += d->boolImageAsLayer;
        ASSERT_EQ(d->arrMuLabelDetailInfo.size(), 2u);
        // Labels keep their order within the item: the filled one comes first and the blank one
        // second.
        auto& line = d->arrMuLabelDetailInfo[0];
        EXPECT_EQ(line->labelType, 2);
        EXPECT_EQ(line->strText.toString(), "Hello");
        EXPECT_EQ(line->flFontSize.toDouble(), 24.5);
        EXPECT_EQ(line->flRadius, 12.5);
        EXPECT_EQ(line->flShiftV, static_cast<double>(0.1f));
        EXPECT_TRUE(line->boolDrawTextInRect);
        EXPECT_TRUE(d->arrMuLabelDetailInfo[1]->strText.isNull()); // absent stays absent
    }
    EXPECT_EQ(layers, 1);
}

TEST_F(PhotoEditorProjectTest, LabelDictionariesCarryOnlyPresentOptionalKeys) {
    auto line = std::make_shared<LabelDetailInfo>();
    // The radius is the one field set here. The null text must leave its key out, while the plain
    // fields appear even with their default values.
    line->flRadius = 12.5;
    auto dicts = PhotoEditorProject::getLabelDetailInfoAsArrOfDic({line});
    ASSERT_EQ(dicts.size(), 1u);
    EXPECT_FALSE(dicts[0].contains("strText"));
    for (const char* key : {"labelType", "anchorPoint", "flRadius", "flArcAngleDegree", "flShiftV",
                            "boolCanUseImageAsLayer", "boolDrawTextInRect", "shouldAdjustFontSizeToFitWidth"})
        EXPECT_TRUE(dicts[0].contains(key)) << key;
    auto back = PhotoEditorProject::arrLabelDetailInfoFrom(dicts);
    EXPECT_TRUE(back[0]->strText.isNull());
    EXPECT_EQ(back[0]->flRadius, 12.5);
    // Entries that are not dictionaries are skipped rather than trusted.
    EXPECT_EQ(PhotoEditorProject::arrLabelDetailInfoFrom(Array{"junk", 3}).size(), 0u);
}

TEST_F(PhotoEditorProjectTest, RemovingATextItemIsStoredByTheNextSave) {
    auto project = create();
    auto a = makeStyle(false), b = makeStyle(true);
    project->addStyle(a);
    project->addStyle(b);
    // Both rows are stored before the removal, so the second save has to delete an existing row
    // and not merely skip one that was never written.
    ASSERT_TRUE(project->save());
    project->removeStyle(a->guid);
    project->removeStyle("no-such-row"); // only drops nothing
    ASSERT_TRUE(project->save());
    auto reopened = reopen();
    ASSERT_EQ(reopened->getStyles().size(), 1u);
    EXPECT_EQ(reopened->getStyles()[0]->guid, b->guid);
}

// Stickers and text items added or removed while the store refuses writes: each failed save
// gives its rows back, and the next save that the store takes stores what the project holds
// (the added ones, without the removed ones), as a relaunch reads it.
TEST_F(PhotoEditorProjectTest, StickersAndTextsChangedWhileTheStoreRefusesAreStoredByTheNextSave) {
    auto project = create();
    auto kept = std::make_shared<ArtworkModel>(), dropped = std::make_shared<ArtworkModel>();
    auto keptText = makeStyle(false), droppedText = makeStyle(true);
    // These two are added while the store still accepts writes, so their removal below concerns
    // items the store has already been given.
    project->addArtwork(dropped);
    project->addStyle(droppedText);
    {
        // The faults refuse writes of the two named row types and last until the end of this
        // block, so the save after it reaches a working store.
        AppliedStoreFault artworks(StoreFault::WritesRefused, "ArtworkDTO");
        AppliedStoreFault styles(StoreFault::WritesRefused, "StyleInfoDTO");
        kept->imgArtwork = solidImage(4, 4, {0, 0, 200});
        // The answer is Stored although the store refuses the write, so it does not reveal the
        // refusal; the false result of save() below does.
        EXPECT_EQ(project->addArtwork(kept), PhotoEditorProject::ArtworkStoreResult::Stored);
        project->removeArtwork(dropped->guid);
        project->addStyle(keptText);
        project->removeStyle(droppedText->guid);
        EXPECT_FALSE(project->save());
        // With nothing left pending in the context, the project itself has to remember the
        // additions and removals for the next save to repeat them.
        EXPECT_FALSE(ProjectManager::getContext()->hasChanges()) << "each failed save gave its rows back";
    }
    EXPECT_TRUE(project->save());
    auto reopened = reopen();
    ASSERT_EQ(reopened->getArtWorks().size(), 1u);
    EXPECT_EQ(reopened->getArtWorks()[0]->guid, kept->guid);
    EXPECT_EQ(reopened->getArtWorks()[0]->strImageName, kept->guid + ".png");
    ASSERT_EQ(reopened->getStyles().size(), 1u);
    EXPECT_EQ(reopened->getStyles()[0]->guid, keptText->guid);
}

} // namespace

TEST_F(PhotoEditorProjectTest, ATextItemAddedWithoutRoomIsReportedAndStoredByTheNextSaveWithRoom) {
    auto project = create();
    auto& texts = StyleController::sharedInstance();
    // The controller is a shared instance that outlives the test, so it is emptied here and again
    // at the end; otherwise items from elsewhere would upset the count of one below.
    texts.resetStyleContainer();
    auto item = texts.addNewButtonPressed(nullptr);
    ASSERT_TRUE(item);
    // 200 MiB is still refused and 201 MiB below is enough, which places the limit between the
    // two.
    platform::foundation::Sandbox::setFreeSpaceOverride(200ull << 20);
    EXPECT_FALSE(project->addStyle(item)) << "the caller learns that nothing was stored";
    // The guid stays empty while the item has no row, and it is filled in once a save stores the
    // item.
    EXPECT_TRUE(item->guid.empty());
    EXPECT_EQ(texts.countOfStyleInfoModel(), 1u) << "the item stays on the canvas";

    platform::foundation::Sandbox::setFreeSpaceOverride(201ull << 20);
    // No second addStyle() call is needed: save() picks up the item that is still on the canvas,
    // gives it a guid and writes its row.
    project->save();
    ASSERT_FALSE(item->guid.empty());
    auto row = VRCoreObject::readByGuid<StyleInfoDTO>(item->guid, ProjectManager::getContext());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->stringForKey("strText"), StyleController::kDefaultText);
    // An empty optional lifts the override, so the simulated free space does not carry over into
    // later code.
    platform::foundation::Sandbox::setFreeSpaceOverride(std::nullopt);
    texts.resetStyleContainer();
}
