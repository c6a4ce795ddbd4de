#pragma once
// The collage start screen. It holds the router that opens the collage editor
// (`setRouter`) and starts it with the chosen layout's index; for now it offers the first
// layout ("btnStartCollagePressed") and a back control, and the layout catalogue joins it
// later.

#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "routing/RouterProtocol.h"

#include <memory>

namespace tintora {

class COLPickerController : public platform::ui::ViewController {
public:
    static constexpr const char* kStoryboardName = "COLMain";
    static constexpr const char* kSceneIdentifier = "COLPickerController";
    std::string className() const override { return "COLPickerController"; }

    void setRouter(RouterProtocolPtr router) { m_router = std::move(router); }
    RouterProtocolPtr router() const { return m_router; }

    // Calls the router from this screen with {"index": index}.
    void startCollageWithIndex(long index);
    void btnStartCollagePressed() { startCollageWithIndex(0); }
    void btnBackPressed();

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    RouterProtocolPtr m_router;
    std::shared_ptr<platform::ui::Button> m_backButton;
    std::shared_ptr<platform::ui::Button> m_startButton;
};

} // namespace tintora
