#pragma once
// The photo editor's tool panels: makes the filter, tune, curves, vignette and lens-blur
// tools in their panel hosts, wired to the chain; puts a project's stored tool values back;
// and shows one panel at a time, sliding it up in its host while the others wait hidden
// below theirs.
//
// The editor owns this and its views (`PhotoEditOutlets`); the tools call the editor back
// through the delegates it hands in.

#include "photoeditor/PhotoEditOutlets.h"

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <array>
#include <memory>

namespace tintora {

class PhotoEditorProject;
class TabBarManagerDelegate;

class PhotoEditToolPanels : public std::enable_shared_from_this<PhotoEditToolPanels> {
public:
    PhotoEditToolPanels(std::weak_ptr<PhotoEditOutlets> outlets, std::weak_ptr<platform::ui::View> root)
        : m_outlets(std::move(outlets)), m_root(std::move(root)) {}

    // The filter panel, showing `original` in its thumbnails.
    void buildFilterPanel(const platform::graphics::ImagePtr& original,
                          const std::shared_ptr<PhotoFilterViewDelegate>& delegate);
    // Tune, curves, vignette and lens blur, on the chain and its values.
    void buildAdjustmentPanels(const platform::graphics::ImagePtr& original,
                               const std::shared_ptr<PhotoEditorProject>& project,
                               const std::shared_ptr<TuneViewDelegate>& tuneDelegate,
                               TabBarManagerDelegate* toolDelegate, double curvePanelHeight);
    // The project's stored tool values and filter back in the tools; the restored look goes
    // into the chain without running it.
    void restoreTools(const PhotoEditorProject& project);
    // Whether `restoreTools` is putting the stored look back right now.
    bool isRestoringLook() const { return m_restoringLook; }

    // The seven tool panels, in the order filter, tune, text, sticker, curves, vignette, lens blur.
    std::array<platform::ui::View*, 7> allPanels() const;
    // Every panel hidden below an area of `areaHeight`.
    void hideAllBelow(double areaHeight);
    void present(platform::ui::View* panel, bool animated);
    void dismissAllPanelsFor(platform::ui::View* keep);

private:
    std::weak_ptr<PhotoEditOutlets> m_outlets;
    std::weak_ptr<platform::ui::View> m_root;
    bool m_restoringLook = false;
};

} // namespace tintora
