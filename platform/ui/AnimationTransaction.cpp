/*
 * Keeps a stack of open frames and counts, for each, the animations still running under it.
 * Retaining hands out a ticket and raises the count of the whole stack; releasing that ticket
 * lowers the same counts. A frame's completion fires once the frame is both committed and back at
 * zero. The state is one function-local static without a lock, so calls belong on one thread.
 */
#include "platform/ui/AnimationTransaction.h"

#include "platform/foundation/RunLoop.h"

#include <map>
#include <vector>

namespace platform::ui {

namespace {
struct Frame {
    std::function<void()> completion;
    int pending = 0;
    bool committed = false;
    bool disableActions = false;
    double duration = 0;
};
struct State {
    std::map<int, Frame> frames;
    std::vector<int> open; // stack of frame ids
    // Maps a ticket to the frames that were open when it was issued, outermost first.
    std::map<int, std::vector<int>> tickets;
    int nextFrame = 1;
    int nextTicket = 1;
};
State& state() {
    static State s;
    return s;
}

void finishIfDone(int id) {
    auto& s = state();
    auto it = s.frames.find(id);
    if (it == s.frames.end() || !it->second.committed || it->second.pending > 0) return;
    // The completion is moved out and the frame erased before the call, so it runs once and may
    // itself begin or commit transactions.
    auto completion = std::move(it->second.completion);
    s.frames.erase(it);
    if (completion) completion();
}
} // namespace

void AnimationTransaction::begin() {
    auto& s = state();
    int id = s.nextFrame++;
    s.frames[id] = Frame{};
    s.open.push_back(id);
}

void AnimationTransaction::commit() {
    auto& s = state();
    if (s.open.empty()) return;
    int id = s.open.back();
    s.open.pop_back();
    auto& f = s.frames[id];
    f.committed = true;
    if (f.pending == 0) {
        // Nothing animated: the completion follows on the next turn, as the platform's does.
        foundation::RunLoop::main().post([id] { finishIfDone(id); });
    }
}

void AnimationTransaction::setCompletionBlock(std::function<void()> completion) {
    auto& s = state();
    if (s.open.empty()) return;
    s.frames[s.open.back()].completion = std::move(completion);
}

void AnimationTransaction::setDisableActions(bool disable) {
    auto& s = state();
    if (!s.open.empty()) s.frames[s.open.back()].disableActions = disable;
}

bool AnimationTransaction::disableActions() {
    auto& s = state();
    // One disabling frame anywhere in the stack is enough; an inner frame set to false cannot lift
    // it.
    for (int id : s.open)
        if (s.frames[id].disableActions) return true;
    return false;
}

void AnimationTransaction::setAnimationDuration(double seconds) {
    auto& s = state();
    if (!s.open.empty()) s.frames[s.open.back()].duration = seconds;
}

double AnimationTransaction::animationDuration() {
    auto& s = state();
    return s.open.empty() ? 0 : s.frames[s.open.back()].duration;
}

int AnimationTransaction::retainForCurrent() {
    auto& s = state();
    if (s.open.empty()) return 0;
    int ticket = s.nextTicket++;
    // Outer frames wait for inner animations too: with frames 1 and 2 open, both counts rise by
    // one.
    for (int id : s.open)
        s.frames[id].pending++;
    s.tickets[ticket] = s.open;
    return ticket;
}

void AnimationTransaction::release(int ticket) {
    if (ticket == 0) return;
    auto& s = state();
    auto it = s.tickets.find(ticket);
    if (it == s.tickets.end()) return;
    auto ids = std::move(it->second);
    s.tickets.erase(it);
    // Lower every count before running any completion, since a completion can change the frame
    // map.
    for (int id : ids) {
        auto f = s.frames.find(id);
        if (f != s.frames.end() && f->second.pending > 0) f->second.pending--;
    }
    for (int id : ids)
        finishIfDone(id);
}

} // namespace platform::ui
