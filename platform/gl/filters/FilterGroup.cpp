/*
 * Presents a small graph of filters as a single filter. An incoming frame is queued for the
 * initial filters, and calls about targets and captures are passed on to the terminal filter. The
 * member list only stores filters: adding one neither links it nor feeds it. The lists and the
 * terminal pointer are read and changed through FilterContext::run, which lets other threads call
 * the accessors. A terminal filter has to be set before targets are added.
 */
#include "platform/gl/filters/FilterGroup.h"

namespace platform::gl {

void FilterGroup::addFilter(std::shared_ptr<FilterTarget> filter) {
    if (!filter) return;
    FilterContext::shared().run([&] { m_members.push_back(std::move(filter)); });
}

std::size_t FilterGroup::filterCount() {
    std::size_t count = 0;
    FilterContext::shared().run([&] { count = m_members.size(); });
    return count;
}

std::shared_ptr<FilterTarget> FilterGroup::filterAtIndex(std::size_t index) {
    std::shared_ptr<FilterTarget> filter;
    FilterContext::shared().run([&] {
        // An index past the end gives null.
        if (index < m_members.size()) filter = m_members[index];
    });
    return filter;
}

void FilterGroup::setInitialFilters(std::vector<std::shared_ptr<FilterTarget>> filters) {
    FilterContext::shared().run([&] { m_initial = std::move(filters); });
}

std::vector<std::shared_ptr<FilterTarget>> FilterGroup::initialFilters() {
    std::vector<std::shared_ptr<FilterTarget>> copy;
    FilterContext::shared().run([&] { copy = m_initial; });
    return copy;
}

void FilterGroup::setTerminalFilter(std::shared_ptr<FilterOutput> filter) {
    FilterContext::shared().run([&] { m_terminal = std::move(filter); });
}

std::shared_ptr<FilterOutput> FilterGroup::terminalFilter() {
    std::shared_ptr<FilterOutput> copy;
    FilterContext::shared().run([&] { copy = m_terminal; });
    return copy;
}

void FilterGroup::newFrame(FilterFrame frame, int textureIndex) {
    if (!frame) return;
    const int w = frame.width(), h = frame.height();
    // The size is remembered, so inputSizeChanged is called before the frame is handed on and only
    // when the size differs: frames of 800x600, 800x600 and 400x300 call it for the first and
    // third.
    if ((w != m_inputWidth || h != m_inputHeight) && w > 0 && h > 0) {
        m_inputWidth = w;
        m_inputHeight = h;
        inputSizeChanged(w, h);
    }
    auto& context = FilterContext::shared();
    // Resolving here draws the pending work once and gives the initial filters the same finished
    // frame. The second check is needed because resolve returns an empty frame when its pass
    // cannot be drawn.
    if (frame.isPending() &&
        FilterTarget::drawsBeforeHandingOn(false, m_initial, [](const auto& filter) { return filter; }))
        frame = context.resolve(std::move(frame));
    if (!frame) return;
    for (const auto& filter : m_initial)
        context.enqueue(filter, frame, textureIndex);
}

void FilterGroup::addTarget(std::shared_ptr<FilterTarget> target, int textureIndex) {
    // Without a terminal filter the target is dropped, not kept for later, and replacing the
    // terminal filter does not move targets already added to the old one.
    if (auto terminal = terminalFilter()) terminal->addTarget(std::move(target), textureIndex);
}

void FilterGroup::removeTarget(const std::shared_ptr<FilterTarget>& target) {
    if (auto terminal = terminalFilter()) terminal->removeTarget(target);
}

void FilterGroup::removeAllTargets() {
    if (auto terminal = terminalFilter()) terminal->removeAllTargets();
}

std::vector<std::pair<std::shared_ptr<FilterTarget>, int>> FilterGroup::targets() {
    if (auto terminal = terminalFilter()) return terminal->targets();
    return {};
}

void FilterGroup::useNextFrameForImageCapture() {
    if (auto terminal = terminalFilter()) terminal->useNextFrameForImageCapture();
}

graphics::ImagePtr FilterGroup::imageFromCurrentFramebuffer() {
    if (auto terminal = terminalFilter()) return terminal->imageFromCurrentFramebuffer();
    return nullptr;
}

} // namespace platform::gl
