// The camera step: a photo taken goes on as {"media": photo}; a cancel, or a machine without
// a camera, ends the chain.

#include "app/SystemCameraRouter.h"
#include "platform/ui/AlertController.h"
#include "routing/MediaPickerPresenter.h"
#include "routing/RoutingInfo.h"
#include "tests/app/RouterTestSupport.h"
#include "tests/support/RecordingRouter.h"

namespace tintora::routertest {
namespace {

class CameraRouterTest : public RouterFixture {};

TEST_F(CameraRouterTest, APhotoTakenGoesOnAndACancelOrNoCameraEndsTheChain) {
    auto next = std::make_shared<testing::RecordingRouter>();
    auto camera = std::make_shared<SystemCameraRouter>(next);
    auto photo = solidBlack(40, 30);
    camera->presentingViewController = home;
    camera->imagePickerControllerDidFinishPickingMediaWithInfo(photo);
    EXPECT_EQ(next->calls, 1);
    EXPECT_EQ(next->presenting, home);
    EXPECT_EQ(next->image, photo);

    camera->imagePickerControllerDidCancel();
    EXPECT_EQ(camera->nextRouter, nullptr) << "a cancel ends the chain";

    // Here there is no camera: the step says so and goes no further.
    auto again = std::make_shared<testing::RecordingRouter>();
    auto noCamera = std::make_shared<SystemCameraRouter>(again);
    noCamera->routingViewController(home, nullptr);
    h.advance(1);
    EXPECT_EQ(again->calls, 0);
    EXPECT_EQ(noCamera->nextRouter, nullptr);
    auto shown =
        home->presentedViewController() ? home->presentedViewController() : nav->presentedViewController();
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(shown);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), MediaPickerPresenter::kNoCameraTitle);
}

} // namespace
} // namespace tintora::routertest
