#pragma once
// The system share sheet (activity view): a card listing what can be done with the shared
// image — "Save to Files" (a PNG copy into the files folder), "Copy" (the pasteboard) and
// "Post to Social Network" when the social kit has an account — and "Cancel". Each row is a
// button carrying its title as accessibility identifier. A choice dismisses the sheet and
// then reports the activity and whether it completed.
//
// A sheet made for a link instead (an item source's text and a URL) offers "Copy", which puts
// the text and the link on the pasteboard, and shows the source's preview at its top.
//
// On a pad the sheet is shown as a popover at `popoverPresentation`; on a phone it is a
// sheet at the bottom and the anchor is ignored.

#include "platform/graphics/Image.h"
#include "platform/services/ActivityItemProvider.h"
#include "platform/ui/ViewController.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class Button;
}

namespace platform::services {

class ShareSheet : public ui::ViewController {
public:
    static constexpr const char* kActivitySaveToFiles = "Save to Files";
    static constexpr const char* kActivityCopy = "Copy";
    static constexpr const char* kActivitySocial = "Post to Social Network";
    static constexpr const char* kCancel = "Cancel";

    using Completion = std::function<void(const std::string& activity, bool completed)>;

    explicit ShareSheet(std::vector<graphics::ImagePtr> items);
    ShareSheet(std::shared_ptr<ActivityItemProvider> source, std::string url);
    static std::shared_ptr<ShareSheet> create(std::vector<graphics::ImagePtr> items);
    static std::shared_ptr<ShareSheet> create(std::shared_ptr<ActivityItemProvider> source, std::string url);
    // The pasteboard type of a copied link.
    static constexpr const char* kPasteboardTypeURL = "public.url";
    std::string className() const override { return "UIActivityViewController"; }

    const std::vector<graphics::ImagePtr>& activityItems() const { return m_items; }
    const std::shared_ptr<ActivityItemProvider>& itemSource() const { return m_source; }
    const std::string& sharedURL() const { return m_url; }
    // The activities offered for these items, in order.
    std::vector<std::string> availableActivities() const;
    // Runs an activity as a tap on its row does: dismiss, perform, report. False for an
    // activity that is not offered.
    bool performActivity(const std::string& activity);
    Completion completionWithItemsHandler;

    // Where "Save to Files" writes (default: the sandbox's Documents folder). A host setting:
    // the folder the user chose.
    static void setFilesFolder(const std::filesystem::path& folder);
    static std::filesystem::path filesFolder();
    // The file the last "Save to Files" of this sheet wrote (empty before).
    const std::filesystem::path& savedFile() const { return m_savedFile; }

    void loadView() override;
    void viewWillLayoutSubviews() override;

private:
    bool perform(const std::string& activity);
    void layoutCard();

    std::vector<graphics::ImagePtr> m_items;
    std::shared_ptr<ActivityItemProvider> m_source;
    std::string m_url;
    ui::ViewPtr m_preview;
    std::filesystem::path m_savedFile;
    ui::ViewPtr m_card;
    std::vector<std::shared_ptr<ui::Button>> m_rows;
    bool m_done = false;
};

} // namespace platform::services
