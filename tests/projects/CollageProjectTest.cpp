/*
 * Checks what a collage project gives back after its editor state has been stored, never set, or
 * damaged. State goes in through the project's setters, is archived in its record, and is read
 * through the getters of a new object obtained after relaunch(), so the comparison is with the
 * store and not with objects still in memory. The round trip depends on order: the picture and the
 * thumbnail must both be written before a new collage is stored. The test of broken archives works
 * on the live record and needs no relaunch.
 */
#include "ProjectsFixture.h"

#include "projects/services/CollageProject.h"

using namespace tintora;
using namespace tintora::testing;
using platform::graphics::AffineTransform;
using platform::graphics::Color;
using platform::graphics::Rect;

namespace {

class CollageProjectTest : public ProjectsTest {
protected:
    // Each test that calls this has created a single project, so index 0 is the one wanted. The
    // cast gives null if the project came back as another kind, which the callers check before
    // using it.
    std::shared_ptr<CollageProject> reopen() {
        relaunch();
        return std::dynamic_pointer_cast<CollageProject>(ProjectManager::shared().projectAtIndex(0));
    }
};

TEST_F(CollageProjectTest, ANeverSavedCollageReadsAsEmpty) {
    // Its picture and thumbnail written, the record is stored with nothing of the editor's
    // in it.
    auto created = ProjectManager::shared().createProjectForType(ProjectTypeCollage);
    ASSERT_TRUE(created->saveProjectImageOnMain(solidImage(8, 8, {1, 1, 1})));
    ASSERT_TRUE(created->saveThumbImageOnMain(solidImage(8, 8, {1, 1, 1})));
    created.reset();
    auto p = reopen();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getTempType(), 0);
    EXPECT_EQ(p->getLayoutNo(), 0);
    EXPECT_EQ(p->getBorderWidth(), 0.0);
    EXPECT_EQ(p->getLayoutInfo(), nullptr);
    EXPECT_EQ(p->getCreativeLayoutInfo(), nullptr);
    EXPECT_FALSE(p->getBackgroundColor().has_value());
    EXPECT_TRUE(p->getArrMediaProperty().empty());
}

TEST_F(CollageProjectTest, TheEditorsStateRoundTripsThroughTheStore) {
    auto p = std::dynamic_pointer_cast<CollageProject>(
        ProjectManager::shared().createProjectForType(ProjectTypeCollage));
    auto layout = std::make_shared<LayoutInfo>();
    // The frame is held in percent of the collage's size, not in points. Read back below for 300 x
    // 200, x is 25 % of 300 = 75, y is 50 % of 200 = 100, and the size is 150 x 100.
    layout->addFrameInfo(Rect(25, 50, 50, 50));
    layout->addImageViewTransform(AffineTransform::rotation(0.3));
    layout->addContentOffset({4, 5});
    layout->setScrollInfoSaved(true);
    layout->strTempName = "grid-2";
    auto creative = std::make_shared<CreativeLayoutInfo>();
    creative->addContentSize({300, 200});
    creative->addContentInset({1, 2, 3, 4});
    auto photo = std::make_shared<COLImageProperty>();
    photo->url = "ABC-123/L0/001";
    photo->flSaturation = 1.25f;
    photo->iViewID = 7;
    photo->boolGetBlurImage = true;
    photo->imgImage = solidImage(4, 4, {1, 1, 1}); // never archived

    p->setLayoutNo(3);
    p->setTempType(CollageTemplateTypeShape);
    p->setLayoutInfo(layout);
    p->setCreativeLayoutInfo(creative);
    // 2.7 has no exact binary form, so this value shows the precision of the stored number. It
    // comes back as 2.7f widened to double, and the check must compare with that; the padding of
    // 1.5 is exact in both types.
    p->setBorderWidth(2.7);
    p->setBorderPadding(1.5);
    p->setBorderCornerRadius(0.1);
    p->setBorderBackgroundColor(Color(0.2, 0.4, 0.6, 1));
    // The second entry holds nothing but defaults, and must still count as an entry when the list
    // is read.
    p->setArrMediaProperty({photo, std::make_shared<COLImageProperty>()});
    p->setBorderColorIndex(5);
    // The two image files come before save(), since a collage without them has no stored record to
    // reopen.
    ASSERT_TRUE(p->saveProjectImageOnMain(solidImage(8, 8, {1, 1, 1})));
    ASSERT_TRUE(p->saveThumbImageOnMain(solidImage(8, 8, {1, 1, 1})));
    ASSERT_TRUE(p->save());

    auto r = reopen();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getLayoutNo(), 3);
    EXPECT_EQ(r->getTempType(), CollageTemplateTypeShape);
    EXPECT_EQ(r->getBorderWidth(), static_cast<double>(2.7f));
    EXPECT_EQ(r->getBorderPadding(), 1.5);
    EXPECT_EQ(r->getBorderCornerRadius(), static_cast<double>(0.1f));
    EXPECT_EQ(r->getBorderColorIndex(), 5);
    // The colour set as the border's background is read through getBackgroundColor; the two names
    // refer to the same stored value.
    EXPECT_EQ(r->getBackgroundColor(), Color(0.2, 0.4, 0.6, 1));
    auto l = r->getLayoutInfo();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getFrameRectInfoAtIndex(0, 300, 200), Rect(75, 100, 150, 100));
    EXPECT_EQ(l->getImageViewTransformInfoAtIndex(0), AffineTransform::rotation(0.3));
    // Only one transform was added, so index 1 is past the end. It reads as identity instead of
    // failing, which lets a caller ask for a cell that has no stored transform.
    EXPECT_EQ(l->getImageViewTransformInfoAtIndex(1), AffineTransform::identity());
    EXPECT_TRUE(l->getScrollInfoSaved());
    EXPECT_EQ(l->strTempName, "grid-2");
    auto c = r->getCreativeLayoutInfo();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getContentSizeInfoAtIndex(0), platform::graphics::Size(300, 200));
    EXPECT_EQ(c->getContentInsetInfoAtIndex(0), platform::graphics::EdgeInsets(1, 2, 3, 4));
    auto photos = r->getArrMediaProperty();
    ASSERT_EQ(photos.size(), 2u);
    EXPECT_EQ(photos[0]->url, "ABC-123/L0/001");
    EXPECT_EQ(photos[0]->flSaturation, 1.25f);
    EXPECT_EQ(photos[0]->iViewID, 7);
    EXPECT_TRUE(photos[0]->boolGetBlurImage);
    EXPECT_EQ(photos[0]->imgImage, nullptr);
}

TEST_F(CollageProjectTest, ABrokenArchiveReadsAsNothing) {
    auto p = std::dynamic_pointer_cast<CollageProject>(
        ProjectManager::shared().createProjectForType(ProjectTypeCollage));
    // Written straight into the record, past the setters, to put in bytes that they would not
    // produce: an archive that breaks off, and below it a list of numbers where photos belong.
    // Both getters must answer empty without throwing.
    p->dto->managedObject()->setArchivedData("layoutInfo", platform::foundation::Data{'{', 'x'});
    p->dto->setValueForKey("arrMediaProperty", platform::foundation::Array{1, 2});
    EXPECT_EQ(p->getLayoutInfo(), nullptr);
    EXPECT_TRUE(p->getArrMediaProperty().empty());
    // More photos than a collage holds is not a collage's list.
    p->setArrMediaProperty(
        std::vector<std::shared_ptr<COLImageProperty>>(10, std::make_shared<COLImageProperty>()));
    // Ten photos make the whole list read as empty; it is not cut down to the first nine.
    EXPECT_TRUE(p->getArrMediaProperty().empty());
    p->setArrMediaProperty(
        std::vector<std::shared_ptr<COLImageProperty>>(9, std::make_shared<COLImageProperty>()));
    // Nine is the largest list that is still accepted, so the two sizes together fix the limit
    // from both sides.
    EXPECT_EQ(p->getArrMediaProperty().size(), 9u);
}

} // namespace
