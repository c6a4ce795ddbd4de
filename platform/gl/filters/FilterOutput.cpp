/*
 * Passes finished frames on to the targets and can keep one back for reading as an image. Callers
 * reach the target list and the capture request through FilterContext::run, while deliver touches
 * them directly because it already runs on the GL thread. A frame takes a fixed path through
 * deliver: pending stages are drawn if the rule asks for it, then the frame is kept if requested,
 * then it is queued for the targets.
 */
#include "platform/gl/filters/FilterOutput.h"

#include <algorithm>

namespace platform::gl {

FilterOutput::~FilterOutput() {
    if (m_captured) FilterContext::shared().dispose(std::move(m_captured));
}

void FilterOutput::addTarget(std::shared_ptr<FilterTarget> target, int textureIndex) {
    if (!target) return;
    FilterContext::shared().run([&] { m_targets.emplace_back(std::move(target), textureIndex); });
}

void FilterOutput::removeTarget(const std::shared_ptr<FilterTarget>& target) {
    FilterContext::shared().run(
        [&] { std::erase_if(m_targets, [&](const auto& entry) { return entry.first == target; }); });
}

void FilterOutput::removeAllTargets() {
    FilterContext::shared().run([&] { m_targets.clear(); });
}

std::vector<std::pair<std::shared_ptr<FilterTarget>, int>> FilterOutput::targets() {
    std::vector<std::pair<std::shared_ptr<FilterTarget>, int>> copy;
    FilterContext::shared().run([&] { copy = m_targets; });
    return copy;
}

void FilterOutput::useNextFrameForImageCapture() {
    FilterContext::shared().run([&] { m_captureNext = true; });
}

graphics::ImagePtr FilterOutput::imageFromCurrentFramebuffer() {
    graphics::ImagePtr image;
    FilterContext::shared().run([&] {
        if (!m_captured) return;
        image = FilterContext::readImage(*m_captured.framebuffer);
        m_captured = FilterFrame{};
    });
    return image;
}

void FilterOutput::deliver(FilterFrame frame) {
    if (!frame) return;
    auto& context = FilterContext::shared();
    if (frame.isPending() && FilterTarget::drawsBeforeHandingOn(
                                 m_captureNext, m_targets, [](const auto& entry) { return entry.first; })) {
        frame = context.resolve(std::move(frame));
        if (!frame) return;
    }
    // This comes after the draw above, so the kept framebuffer holds finished pixels. An empty
    // frame has returned by now, which leaves the request standing for the next one.
    if (m_captureNext) {
        m_captured = frame;
        m_captureNext = false;
    }
    if (m_targets.empty()) return;
    // A copy: a target may change this output's targets while it handles the frame.
    auto targets = m_targets;
    // The last target is left out so that it can take the frame itself by move. The list is not
    // empty here, so back() is valid.
    for (std::size_t i = 0; i + 1 < targets.size(); ++i)
        context.enqueue(targets[i].first, frame, targets[i].second);
    context.enqueue(targets.back().first, std::move(frame), targets.back().second);
}

} // namespace platform::gl
