#include "app/PhotoPopRouter.h"

#include "effects/editors/PhotoPopViewController.h"
#include "platform/foundation/Dispatch.h"
#include "routing/AppStoryboard.h"
#include "routing/RoutingInfo.h"

namespace tintora {

namespace ui = platform::ui;
namespace gfx = platform::graphics;
namespace fnd = platform::foundation;

gfx::ImagePtr PhotoPopRouter::scaledForEditor(const gfx::ImagePtr& image) {
    return PhotoPopViewController::scaledForEditor(image);
}

void PhotoPopRouter::routingViewController(const ui::ViewControllerPtr& presenting,
                                           const vrnkit::VRObjectPtr& info) {
    if (!checkAvailability()) {
        showMemoryAlert(presenting);
        return;
    }
    auto& board = AppStoryboard::storyboard(std::string(kStoryboardName));
    auto editor = std::dynamic_pointer_cast<PhotoPopViewController>(
        board.viewControllerByStoryboardID(kSceneIdentifier));
    if (!editor) return;
    // The copy made ahead when it is of this very photo and in; otherwise made now.
    const auto photo = RoutingInfo::mediaImageOf(info);
    const auto ahead = std::exchange(m_ahead, nullptr);
    auto image = ahead && photo && ahead->photo.lock() == photo && ahead->scaled.ready()
                     ? ahead->scaled.value()
                     : scaledForEditor(photo);
    if (!image) {
        // Only the picker calls this router, and it hands over a photo: anything else ends
        // the step quietly (the editor made above is dropped).
        fnd::log::warning("PhotoPopRouter: no photo under \"media\"");
        return;
    }
    editor->image = image;
    AppStoryboard::storyboard().pushToLast(editor,
                                           RoutingInfo::numericReplaceNumberOr(info, kDefaultReplaceNumber));
}

void PhotoPopRouter::photoAhead(const gfx::ImagePtr& image) {
    if (!image) {
        m_ahead.reset();
        return;
    }
    if (m_ahead && m_ahead->photo.lock() == image) return;
    auto ahead = std::make_shared<Ahead>();
    ahead->photo = image;
    m_ahead = ahead;
    fnd::dispatch::global(fnd::dispatch::Priority::High).async([ahead, image] {
        auto scaled = scaledForEditor(image);
        fnd::dispatch::main().async([ahead, scaled] { ahead->scaled.set(scaled); });
    });
}

} // namespace tintora
