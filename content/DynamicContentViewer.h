#pragma once
// Holds the home content strip above the content of a scroll view (a project list): it
// slides in from above, pushing the content down by its height, then moves with the content
// like a header. When the strip runs out of cards it slides out, gives the space back and
// posts kDynamicContentEmptyNotification.

#include "content/DynamicContent.h"
#include "content/DynamicContentCollectionDelegate.h"
#include "content/DynamicContentCollectionView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tintora {

class DynamicContentViewer : public platform::ui::View, public DynamicContentCollectionDelegate {
public:
    static constexpr const char* kDynamicContentEmptyNotification = "kDynamicContentEmptyNotification";
    static constexpr double kAnimationDuration = 0.5;

    using View::View;
    ~DynamicContentViewer() override;
    std::string className() const override { return "DynamicContentViewer"; }

    // Attaches a new viewer to `scrollView` with the slide-in; the caller adds it to the
    // scroll view's superview, whose coordinates its frame is in.
    static std::shared_ptr<DynamicContentViewer>
    embedInScrollView(const std::shared_ptr<platform::ui::ScrollView>& scrollView,
                      std::vector<DynamicContentPtr> contents, double viewHeight);
    // A viewer over `view`'s frame, as high as that view; the caller places it.
    static std::shared_ptr<DynamicContentViewer> embedInView(const platform::ui::View& view,
                                                             std::vector<DynamicContentPtr> contents);

    void createCollectionViewWithContents(std::vector<DynamicContentPtr> contents);
    void loadNativeAd();
    void updateContentViewerWithContents(std::vector<DynamicContentPtr> contents);
    void contentDidEmpty() override;

    bool keyPathRegistered = false;
    std::weak_ptr<platform::ui::ScrollView> scrollView;
    double viewHeight = 0;
    std::weak_ptr<DynamicContentCollectionView> collectionView;
    double initialOffsetY = 0;
    double initialOriginY = 0;

private:
    void observeScrollView();
    void stopObservingScrollView();
    void followContentOffset(platform::graphics::Point offset);

    std::uint64_t m_offsetObserver = 0;
};

} // namespace tintora
