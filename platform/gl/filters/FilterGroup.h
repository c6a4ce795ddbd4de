#pragma once
// A filter made of filters. Its members are the filters it owns; its initial filters get
// every frame the group gets, at the index it came in; its terminal filter's frames are
// the group's output, so the group's targets and captures are the terminal filter's. How
// the members feed each other is set by linking them (addTarget) inside the group.
//
// Every call runs on the engine's GL thread; callable from any thread.

#include "platform/gl/filters/FilterOutput.h"

#include <memory>
#include <vector>

namespace platform::gl {

class FilterGroup : public FilterTarget, public FilterOutput {
public:
    FilterGroup() = default;

    void addFilter(std::shared_ptr<FilterTarget> filter);
    std::size_t filterCount();
    std::shared_ptr<FilterTarget> filterAtIndex(std::size_t index);

    // One or two filters that receive the group's input.
    void setInitialFilters(std::vector<std::shared_ptr<FilterTarget>> filters);
    std::vector<std::shared_ptr<FilterTarget>> initialFilters();
    // The filter whose output is the group's.
    void setTerminalFilter(std::shared_ptr<FilterOutput> filter);
    std::shared_ptr<FilterOutput> terminalFilter();

    void newFrame(FilterFrame frame, int textureIndex) override;
    bool takesPendingFrames() const override { return true; }

    void addTarget(std::shared_ptr<FilterTarget> target, int textureIndex = 0) override;
    void removeTarget(const std::shared_ptr<FilterTarget>& target) override;
    void removeAllTargets() override;
    std::vector<std::pair<std::shared_ptr<FilterTarget>, int>> targets() override;
    void useNextFrameForImageCapture() override;
    graphics::ImagePtr imageFromCurrentFramebuffer() override;

protected:
    // Called on the GL thread when a frame of another, non-empty size arrives.
    virtual void inputSizeChanged(int width, int height) {
        (void)width;
        (void)height;
    }

private:
    std::vector<std::shared_ptr<FilterTarget>> m_members;
    std::vector<std::shared_ptr<FilterTarget>> m_initial;
    std::shared_ptr<FilterOutput> m_terminal;
    int m_inputWidth = 0;
    int m_inputHeight = 0;
};

} // namespace platform::gl
