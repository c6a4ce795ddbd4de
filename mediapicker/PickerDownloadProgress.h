#pragma once
// The overlay that covers the picker while picked items are fetched: two heading lines, a
// pie-style progress indicator with a percentage and a cancel button whose tap goes to
// the delegate.

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <string>

namespace mediapicker {

class PickerDownloadProgressDelegate {
public:
    virtual ~PickerDownloadProgressDelegate() = default;
    virtual void cancelDownload() = 0;
};

// The pie: the filled part in `tintColor`, the rest in `trackColor`.
class PickerCircularProgressView : public platform::ui::View {
public:
    using View::View;
    std::string className() const override { return "PickerCircularProgressView"; }
    platform::graphics::Color tintColor = platform::graphics::Color::white();
    platform::graphics::Color trackColor = platform::graphics::Color::white(1, 0.3);
    float progress() const { return m_progress; }
    void setProgress(float p);
    void draw(platform::graphics::DrawingContext& ctx, const platform::graphics::Rect& rect) override;

private:
    float m_progress = 0;
};

class PickerDownloadProgress : public platform::ui::View {
public:
    using View::View;
    std::string className() const override { return "PickerDownloadProgress"; }
    void didCreate() override;
    void layoutSubviews() override;

    // A new overlay over `parent` (its frame and centre), added to it.
    static std::shared_ptr<PickerDownloadProgress>
    initWithParentView(const std::shared_ptr<platform::ui::View>& parent);

    std::weak_ptr<PickerDownloadProgressDelegate> customDelegate;
    std::shared_ptr<platform::ui::Label> lblDownloadProgress;
    std::shared_ptr<PickerCircularProgressView> viewDownloadProgress;
    std::shared_ptr<platform::ui::Label> lblCompletionCount;
    std::shared_ptr<platform::ui::Button> btnCancel;
    std::shared_ptr<platform::ui::Label> lblHeader1;
    std::shared_ptr<platform::ui::Label> lblHeader2;
    std::shared_ptr<platform::ui::Label> lblMsg;

    void initializaion();
    void setProgress(double p);
    void updateCompletionCount(std::int64_t done, std::int64_t total);
    void showCancelBtn();
    void showProgress(std::int64_t kind);
    void hideProgress();
    void btnDownloadCancelPressed();
    // The percentage text for a progress: "Processing..." below 1 %, else "%02ld %".
    static std::string progressText(double p);
};

} // namespace mediapicker
