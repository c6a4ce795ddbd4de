/*
 * Checks how library and camera permission decide what an app can see and change. The library
 * tests start from two PNG files on disk and an undetermined status, set the prompt's coming
 * answer where they need a particular one, then ask through the fixture's request helper and look
 * at status, fetches and changes. Handlers write into locals by reference, so settle() has to run
 * the pending callbacks before those locals are read or go out of scope. The camera has its own
 * status and prompt answer, which its test puts back at the end.
 */
#include "PhotosTestFixture.h"

#include "platform/photos/AccessSettings.h"
#include "platform/photos/AssetChangeRequest.h"
#include "platform/photos/Camera.h"
#include "platform/photos/LocalIdentifier.h"

#include <atomic>
#include <thread>

using namespace platform::photos;
using namespace photos_test;
using platform::foundation::RunLoop;
using platform::foundation::Sandbox;

namespace {

class AuthorizationTest : public PhotosTest {
protected:
    void SetUp() override {
        PhotosTest::SetUp();
        writeFile(lib / "a.png", pngOf(halves(8, 8)));
        writeFile(lib / "b.png", pngOf(halves(8, 8)));
        library().setAuthorizationStatus(AuthorizationStatus::NotDetermined);
    }

    // Requests and waits; reports the answer and whether it came off the main thread.
    AuthorizationStatus request(bool withLevel, bool* offMain = nullptr) {
        std::atomic<int> answer{-1};
        // Starts as true so that offMain turns true only if the handler really ran on another
        // thread; a handler that never runs leaves false here and -1 in answer.
        std::atomic<bool> main{true};
        auto handler = [&](AuthorizationStatus s) {
            main = RunLoop::main().isMainThread();
            answer = static_cast<int>(s);
        };
        if (withLevel)
            PhotoLibrary::requestAuthorizationForAccessLevel(AccessLevel::ReadWrite, handler);
        else
            PhotoLibrary::requestAuthorization(handler);
        // The handler holds references to answer and main, so it must have finished before this
        // function returns.
        settle();
        if (offMain) *offMain = !main;
        return static_cast<AuthorizationStatus>(answer.load());
    }
};

} // namespace

TEST_F(AuthorizationTest, ThePromptIsAnsweredOnceAndTheAnswerSticksAcrossRuns) {
    library().setPromptAnswer(AuthorizationStatus::Denied);
    EXPECT_EQ(PhotoLibrary::authorizationStatus(), AuthorizationStatus::NotDetermined);
    // Before the user has answered, a fetch comes back empty instead of failing, although both
    // files are on disk.
    EXPECT_EQ(library().fetchAssets().count(), 0u);
    bool offMain = false;
    EXPECT_EQ(request(false, &offMain), AuthorizationStatus::Denied);
    EXPECT_TRUE(offMain);

    // The user would now say yes, but is not asked again.
    library().setPromptAnswer(AuthorizationStatus::Authorized);
    EXPECT_EQ(request(false), AuthorizationStatus::Denied);
    EXPECT_EQ(library().fetchAssets().count(), 0u);
    EXPECT_EQ(
        library().fetchAssetCollections(AssetCollectionType::SmartAlbum, AssetCollectionSubtype::Any).count(),
        0u);

    // A new run of the app (same sandbox, settings re-read) remembers the refusal.
    Sandbox::setRoot(dir / "elsewhere");
    Sandbox::setRoot(dir / "sandbox");
    EXPECT_EQ(PhotoLibrary::authorizationStatus(), AuthorizationStatus::Denied);

    PhotosError error;
    // The change block is empty, so the failure can come only from the missing permission and not
    // from a bad request.
    EXPECT_FALSE(library().performChangesAndWait([] {}, &error));
    EXPECT_EQ(error.code, PhotosErrorCode::AccessDenied);
}

TEST_F(AuthorizationTest, GrantedPromptOpensTheLibrary) {
    // No prompt answer is set in this test, so it depends on the one already in force being
    // Authorized.
    EXPECT_EQ(request(true), AuthorizationStatus::Authorized);
    EXPECT_EQ(PhotoLibrary::authorizationStatusForAccessLevel(AccessLevel::ReadWrite),
              AuthorizationStatus::Authorized);
    EXPECT_EQ(library().fetchAssets().count(), 2u);
}

TEST_F(AuthorizationTest, LimitedAccessShowsOnlyTheChosenAssetsAndReportsAuthorisedWithoutALevel) {
    library().setPromptAnswer(AuthorizationStatus::Limited);
    EXPECT_EQ(request(false), AuthorizationStatus::Authorized);
    EXPECT_EQ(PhotoLibrary::authorizationStatus(), AuthorizationStatus::Authorized);
    // The call without a level folds Limited into Authorized; a caller has to name an access level
    // to tell the two apart.
    EXPECT_EQ(PhotoLibrary::authorizationStatusForAccessLevel(AccessLevel::ReadWrite),
              AuthorizationStatus::Limited);
    EXPECT_EQ(request(true), AuthorizationStatus::Limited);

    // Limited access with no selection yet shows nothing. Choosing b.png then brings the count
    // from 0 to 1.
    EXPECT_EQ(library().fetchAssets().count(), 0u);
    library().setLimitedSelection({LocalIdentifier::forAsset("b.png")});
    auto visible = library().fetchAssets();
    ASSERT_EQ(visible.count(), 1u);
    EXPECT_EQ(visible[0]->originalFilename(), "b.png");
    auto all = library().fetchAssetCollections(AssetCollectionType::SmartAlbum,
                                               AssetCollectionSubtype::SmartAlbumUserLibrary);
    EXPECT_EQ(library().fetchAssetsInAssetCollection(all.firstObject()).count(), 1u);
    // The system picker needs no permission and sees everything.
    EXPECT_EQ(library().fetchAssetsUnrestricted({}).count(), 2u);

    // What the app saves becomes visible to it.
    std::shared_ptr<const ObjectPlaceholder> placeholder;
    ASSERT_TRUE(library().performChangesAndWait([&] {
        placeholder =
            AssetChangeRequest::creationRequestForAssetFromImage(halves(8, 8))->placeholderForCreatedAsset();
    }));
    // The selection still names just b.png, so the total of 2 is b.png plus the saved image; a.png
    // stays out of sight.
    EXPECT_TRUE(library().fetchAssets().containsIdentifier(placeholder->localIdentifier()));
    EXPECT_EQ(library().fetchAssets().count(), 2u);
}

TEST_F(AuthorizationTest, CameraIsAbsentAndItsPromptIsAHostSetting) {
    EXPECT_FALSE(Camera::isCameraAvailable());
    EXPECT_EQ(Camera::authorizationStatus(), AuthorizationStatus::NotDetermined);
    // Three values are told apart: -1 for a handler that was not called, 0 for refused and 1 for
    // granted.
    std::atomic<int> granted{-1};
    Camera::requestAccess([&](bool g) { granted = g; });
    settle();
    EXPECT_EQ(granted, 0);
    EXPECT_EQ(Camera::authorizationStatus(), AuthorizationStatus::Denied);

    // The first request left the status at Denied, so it is put back to make the second one meet
    // an unanswered prompt.
    Camera::setAuthorizationStatus(AuthorizationStatus::NotDetermined);
    Camera::setPromptAnswer(true);
    Camera::requestAccess([&](bool g) { granted = g; });
    settle();
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(Camera::authorizationStatus(), AuthorizationStatus::Authorized);
    // The camera's status and prompt answer are static and outlive this test, so both go back to
    // the values it began with.
    Camera::setAuthorizationStatus(AuthorizationStatus::NotDetermined);
    Camera::setPromptAnswer(false);
}
