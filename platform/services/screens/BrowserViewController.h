#pragma once
// The in-app web page sheet. No web engine ships here, so the sheet shows the page's
// address and offers "Open in Browser", which hands the page to the desktop's browser
// (Browser::open); "Done" tells the delegate, which dismisses the sheet. Only http and https
// pages can be shown: create() answers nullptr for any other address. Showing the sheet is
// recorded as an open (Browser::recordShown).

#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace platform::ui {
class Button;
class Label;
} // namespace platform::ui

namespace platform::services {

class BrowserViewController;

class BrowserViewControllerDelegate {
public:
    virtual ~BrowserViewControllerDelegate() = default;
    // The user tapped "Done".
    virtual void browserViewControllerDidFinish(BrowserViewController* controller) { (void)controller; }
};

class BrowserViewController : public ui::ViewController {
public:
    static constexpr const char* kDoneTitle = "Done";
    static constexpr const char* kOpenInBrowserTitle = "Open in Browser";

    explicit BrowserViewController(std::string url);
    // nullptr when `url` is not an http(s) address.
    static std::shared_ptr<BrowserViewController> create(const std::string& url);
    std::string className() const override { return "SFSafariViewController"; }

    const std::string& url() const { return m_url; }
    std::weak_ptr<BrowserViewControllerDelegate> delegate;

    // What the two buttons do.
    void done();
    bool openInBrowser();

    void loadView() override;
    void viewDidAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

private:
    std::string m_url;
    bool m_recorded = false;
    ui::ViewPtr m_bar, m_page;
    std::shared_ptr<ui::Label> m_address, m_host, m_note;
    std::shared_ptr<ui::Button> m_done, m_open;
};

} // namespace platform::services
