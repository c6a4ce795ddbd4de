#pragma once
// What the tests of the settings screen, the feedback mail, the deep links, the side menu
// and the drawer share: the launched home screen, taps on views, the top-most screen, the
// views found by identifier, and the messages in the outbox read back.

#include "app/AllProjectViewController.h"
#include "platform/foundation/Base64.h"
#include "platform/services/MailComposer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Touch.h"
#include "tests/support/AppHarness.h"
#include "tests/support/platform/MailMessageReader.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace tintora::periphery_test {

using namespace platform::ui;

inline std::shared_ptr<AllProjectViewController> homeOf(testing::AppHarness& h) {
    auto nav = std::dynamic_pointer_cast<NavigationController>(h.window().rootViewController());
    if (!nav) return nullptr;
    for (const auto& vc : nav->viewControllers())
        if (auto home = std::dynamic_pointer_cast<AllProjectViewController>(vc)) return home;
    return nullptr;
}

// Launches the app and waits the launch overlay out.
inline std::shared_ptr<AllProjectViewController> launchToHome(testing::AppHarness& h) {
    platform::services::MailComposer::setCanSendMail(true);
    h.launch();
    h.advance(15);
    return homeOf(h);
}

// The controller presented last, following the chain from the window's root.
inline ViewControllerPtr topPresented(testing::AppHarness& h) {
    ViewControllerPtr top = h.window().rootViewController();
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

inline ViewPtr findView(const ViewPtr& root, const std::string& identifier) {
    if (!root) return nullptr;
    if (root->accessibilityIdentifier == identifier) return root;
    for (const auto& sub : root->subviews())
        if (auto found = findView(sub, identifier)) return found;
    return nullptr;
}

inline void tapAt(testing::AppHarness& h, Point p) {
    h.window().injectTouch(1, TouchPhase::Began, p);
    h.advance(0.05);
    h.window().injectTouch(1, TouchPhase::Ended, p);
    h.settle();
}

inline void tapView(testing::AppHarness& h, const View& v) {
    // Screens lay out when the window draws; a tap goes where the user would see the view.
    h.window().layoutIfNeededRecursive();
    tapAt(h, v.convertPointTo(Point{v.bounds().width() / 2, v.bounds().height() / 2}, nullptr));
}

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace tintora::periphery_test
