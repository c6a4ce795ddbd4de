#pragma once
// The photo-picker step: presents the app's photo picker (one image) over the screen that
// started the chain, sends the picker events named after the tool, and hands the picked
// image to the next step as {"media": image}. A cancelled pick ends the chain quietly (and
// drops a promotional sticker that waited for the pick); the next tap starts a new pick.

#include "routing/MediaPickerDelegate.h"
#include "routing/MediaPickerPresenter.h"
#include "routing/Router.h"

#include <memory>
#include <optional>
#include <string>

namespace tintora {

class ALLPickerRouter : public Router, public MediaPickerDelegate {
public:
    static constexpr const char* kArtworkScreenClass = "VRNArtWorkViewController";

    explicit ALLPickerRouter(RouterProtocolPtr next = nullptr) : Router(std::move(next), "ALLPickerRouter") {}
    static std::shared_ptr<ALLPickerRouter> initWithNext(RouterProtocolPtr next) {
        return std::make_shared<ALLPickerRouter>(std::move(next));
    }
    std::string className() const override { return "ALLPickerRouter"; }

    std::weak_ptr<platform::ui::ViewController> presentingViewController;
    std::optional<std::string> strProjectType;
    std::shared_ptr<MediaPickerPresenter> pickerPresenter;

    // Chooses the step after the picker.
    void setNextRouter(RouterProtocolPtr next) { nextRouter = std::move(next); }

    void routingViewController(const platform::ui::ViewControllerPtr& presenting,
                               const vrnkit::VRObjectPtr& info) override;
    void didFinishPickingWithMedia(const std::vector<PickerMediaPtr>& media) override;
    // The next step hears of the photo before the picker has closed.
    void pickedPhotoAhead(const platform::graphics::ImagePtr& image) override {
        if (nextRouter) nextRouter->photoAhead(image);
    }

    // Removes the first sticker-pack screen from the presenting screen's navigation stack.
    void removeArtworkViewController();
    // Closing the picker from its own controls: the chain ends, the promotional sticker is
    // dropped and the screen pops.
    void dismissMediaPicker();
    void mediaPickerWillStartLoading() {}
    void mediaPickerDidEndLoading() {}

    // A slide for pushes and pops.
    std::shared_ptr<platform::ui::ViewControllerAnimatedTransitioning>
    navigationControllerAnimationControllerForOperation(platform::ui::NavigationController* nav,
                                                        platform::ui::NavigationOperation op,
                                                        const platform::ui::ViewControllerPtr& from,
                                                        const platform::ui::ViewControllerPtr& to) override;

protected:
    ALLPickerRouter(RouterProtocolPtr next, std::string deallocName)
        : Router(std::move(next), std::move(deallocName)) {}
};

} // namespace tintora
