#include "tests/app/explorer/Explorer.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/URL.h"
#include "platform/host/DesktopInput.h"
#include "platform/host/ScreenAudit.h"
#include "platform/host/UiDriver.h"
#include "platform/host/ViewInspector.h"
#include "platform/services/CrashReporter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/AuditExceptions.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cxxabi.h>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <typeinfo>

namespace tintora::explorer {

namespace log = platform::foundation::log;
namespace host = platform::host;
namespace ui = platform::ui;
using host::DesktopInput;
using host::DesktopKey;

namespace {

double realSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The class of a controller as its code names it, without namespaces.
std::string classOf(const ui::ViewController& vc) {
    const char* mangled = typeid(vc).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    if (auto at = name.rfind("::"); at != std::string::npos) name = name.substr(at + 2);
    return name;
}

std::string hex(std::size_t h) {
    char text[16];
    std::snprintf(text, sizeof text, "%06zx", h & 0xFFFFFF);
    return text;
}

// Lines logged while the explorer runs; any thread may log.
struct LogTap {
    std::mutex mutex;
    std::vector<std::string> errors;
    std::vector<std::string> recent;
};
LogTap& logTap() {
    static LogTap tap;
    return tap;
}

constexpr std::size_t kRecentLines = 8;

} // namespace

std::string Step::describe() const {
    switch (kind) {
    case StepKind::Tap:
        return "tap " + control;
    case StepKind::Escape:
        return "Esc";
    case StepKind::FocusTwice:
        return "the window loses and regains focus, twice";
    case StepKind::HandPhoto:
        return "a second launch hands over a photo";
    case StepKind::DropPhoto:
        return "a photo is dropped on the window";
    case StepKind::DropBadFile:
        return "a file that is no photo is dropped on the window";
    case StepKind::Quit:
        return "quit";
    }
    return {};
}

struct Explorer::Control {
    std::string key;
    host::ScreenAudit::Control control;
};

Explorer::Explorer(host::HeadlessHost& host, ExplorerOptions options)
    : m_host(host), m_options(std::move(options)), m_random(m_options.seed) {
    log::setSink([](log::Level level, const std::string& line) {
        auto& tap = logTap();
        std::lock_guard lock(tap.mutex);
        if (level == log::Level::Error) tap.errors.push_back(line);
        if (level >= log::Level::Info) {
            tap.recent.push_back(line);
            if (tap.recent.size() > kRecentLines) tap.recent.erase(tap.recent.begin());
        }
    });
    m_crashReports = platform::services::CrashReporter::pendingReports().size();
}

Explorer::~Explorer() {
    log::setSink({});
}

bool Explorer::budgetLeft() const {
    if (m_quit || m_steps >= m_options.maxSteps) return false;
    if (m_options.stopAt > 0 && m_steps >= m_options.stopAt) return false;
    return m_options.maxSeconds <= 0 || realSeconds() - m_started < m_options.maxSeconds;
}

std::vector<Explorer::Control> Explorer::controls() {
    std::vector<Control> out;
    std::map<std::string, int> seen;
    for (auto& c : host::ScreenAudit::frontControls(m_host)) {
        const int n = seen[c.path]++;
        out.push_back({c.path + "#" + std::to_string(n), std::move(c)});
    }
    return out;
}

std::string Explorer::screenClass() {
    auto* window = m_host.window();
    auto top = window ? DesktopInput::topScreen(*window) : nullptr;
    return top ? classOf(*top) : "none";
}

// The front controller and the controls it shows: a screen whose state brings other controls
// is another screen.
std::string Explorer::screenId() {
    std::vector<std::string> keys;
    for (const auto& c : controls())
        keys.push_back(c.key);
    std::sort(keys.begin(), keys.end());
    std::size_t h = 0;
    for (const auto& k : keys)
        h = h * 1000003 + std::hash<std::string>()(k);
    return screenClass() + "#" + hex(h);
}

bool Explorer::atHome() {
    auto* window = m_host.window();
    if (!window) return false;
    auto top = DesktopInput::topScreen(*window);
    return top && classOf(*top) == m_homeClass && !top->presentedViewController();
}

bool Explorer::editorShows() {
    return shownEditorSave() != nullptr;
}

ui::ViewPtr Explorer::shownEditorSave() {
    auto* window = m_host.window();
    return window ? host::ViewInspector::findVisible(*window, "btnSavePressed") : nullptr;
}

void Explorer::rest() {
    // Until the views stop coming and going (an editor opening, a sheet sliding up) and nothing
    // moves any more: a card that waits out a delay before it slides into view is still on its
    // way, and judging it there finds its texts unseen.
    auto shape = [this] {
        std::size_t h = 0;
        std::function<void(const ui::View&)> visit = [&](const ui::View& v) {
            h = h * 31 + std::hash<std::string>()(v.className()) + (v.isHidden() ? 7 : 0);
            for (const auto& c : v.subviews())
                visit(*c);
        };
        if (auto* w = m_host.window()) visit(*w);
        return h;
    };
    m_host.settle();
    std::size_t before = shape();
    for (double waited = 0; waited < kMaxRest; waited += kRestStep) {
        m_host.advance(kRestStep);
        const std::size_t now = shape();
        if (now == before && !ui::AnimationEngine::shared().isAnimatingAnything()) break;
        before = now;
    }
}

void Explorer::perform(const Step& step) {
    auto& app = ui::Application::shared();
    auto* window = m_host.window();
    switch (step.kind) {
    case StepKind::Tap:
        for (const auto& c : controls())
            if (c.key == step.control) {
                host::UiDriver(m_host).tap(c.control.at);
                break;
            }
        break;
    case StepKind::Escape:
        if (window) DesktopInput().key(*window, DesktopKey::Escape, {});
        break;
    case StepKind::FocusTwice:
        for (int i = 0; i < 2; ++i) {
            if (app.applicationState() == ui::ApplicationState::Active) app.resignActive();
            m_host.advance(0.3);
            if (app.applicationState() == ui::ApplicationState::Inactive) app.becomeActive();
            m_host.advance(0.3);
        }
        break;
    case StepKind::HandPhoto:
    case StepKind::DropPhoto:
        // What the hand-over's listener and the window's drop both do with a photo.
        m_photoHandedOn = screenClass();
        m_host.openURL(platform::foundation::URL::fileURLWithPath(m_options.photo.string()).absoluteString());
        m_host.raiseWindow();
        m_photoPending = true;
        break;
    case StepKind::DropBadFile:
        m_host.openURL(
            platform::foundation::URL::fileURLWithPath(m_options.badFile.string()).absoluteString());
        m_host.raiseWindow();
        break;
    case StepKind::Quit:
        m_host.shutdown();
        m_quit = true;
        return;
    }
    rest();
}

bool Explorer::act(const Step& wanted, std::vector<Step>& trail) {
    if (m_quit || (m_options.stopAt > 0 && m_steps >= m_options.stopAt)) return false;
    Step step = wanted;
    if (m_steps == m_quitStep) step = Step{StepKind::Quit, {}};
    if (step.kind == StepKind::Tap) {
        auto all = controls();
        if (std::none_of(all.begin(), all.end(), [&](const Control& c) { return c.key == step.control; }))
            return false;
    }
    ++m_steps;
    trail.push_back(step);
    if (m_options.trace)
        m_options.trace(std::to_string(m_steps) + " " + screenClass() + ": " + step.describe());
    // An alert in front that Esc leaves standing keeps a keyboard user there.
    std::shared_ptr<ui::ViewController> alertBefore;
    if (auto* w = m_host.window(); w && step.kind == StepKind::Escape)
        alertBefore = std::dynamic_pointer_cast<ui::AlertController>(DesktopInput::topScreen(*w));
    // Held weakly: an editor that leaves frees its button, and a new one may take its place.
    const std::weak_ptr<ui::View> editorBefore = shownEditorSave();
    perform(step);
    if (alertBefore && alertBefore->presentingViewController() && !alertBefore->isBeingDismissed())
        add("Esc",
            "Esc does not close the alert \"" +
                std::static_pointer_cast<ui::AlertController>(alertBefore)->title() + "\"",
            trail);
    // The photo opened when an editor shows that did not before the step (one handed over
    // while an editor was open opens in a new one once the user is back home).
    if (!m_quit && m_photoPending)
        if (auto now = shownEditorSave(); now && now != editorBefore.lock()) m_photoPending = false;
    check(step, trail);
    return !m_quit;
}

void Explorer::check(const Step& step, const std::vector<Step>& trail) {
    const std::size_t reports = platform::services::CrashReporter::pendingReports().size();
    if (reports > m_crashReports) {
        m_crashReports = reports;
        add("Crash report", "a crash report was written", trail);
    }
    std::vector<std::string> errors;
    {
        auto& tap = logTap();
        std::lock_guard lock(tap.mutex);
        errors.swap(tap.errors);
    }
    for (const auto& line : errors) {
        (void)step;
        add("Error logged", line, trail);
    }
}

void Explorer::add(const std::string& rule, const std::string& detail, const std::vector<Step>& trail) {
    const std::string screen = m_quit ? "after the quit" : screenClass();
    // One finding of a kind per screen: the first steps that found it are the shortest.
    if (!m_reported.insert(rule + "|" + screen + "|" + detail).second) return;
    Finding f{rule, screen, detail, trail, m_steps};
    if (m_options.trace) {
        m_options.trace("  finding: " + rule + " on " + screen + ": " + detail);
        auto& tap = logTap();
        std::lock_guard lock(tap.mutex);
        for (const auto& line : tap.recent)
            f.detail += "\n    log: " + line;
    }
    m_findings.push_back(std::move(f));
}

void Explorer::auditScreen(const std::string& id, const std::vector<Step>& trail) {
    if (!m_options.audit) return;
    static const std::string kSep = " · ";
    for (const auto& f : host::ScreenAudit::run(m_host, id)) {
        if (auditexceptions::excepted({}, f.path, f.rule)) continue;
        if (m_options.openAuditFindings.count(m_options.device + kSep + f.path + kSep + f.rule)) continue;
        add("Audit: " + f.rule, f.path + " · " + f.value, trail);
    }
}

bool Explorer::goHome(std::vector<Step>& trail) {
    // Each screen's ways out are tried in turn: an alert's buttons, then Esc, Done, Home.
    std::map<std::string, int> tried;
    for (int i = 0; i <= kMaxStepsHome; ++i) {
        if (atHome()) {
            if (!m_photoPending) return true;
            // Home takes a photo that waits for it as soon as it shows.
            rest();
            m_host.advance(2.0);
            if (editorShows()) {
                m_photoPending = false;
                continue;
            }
            add("Photo lost", "a photo handed to the app while " + m_photoHandedOn + " showed never opened",
                trail);
            m_photoPending = false;
            return true;
        }
        if (i == kMaxStepsHome || m_quit) break;
        auto* window = m_host.window();
        if (!window) return false;
        std::vector<Step> ways;
        if (auto alert = std::dynamic_pointer_cast<ui::AlertController>(DesktopInput::topScreen(*window))) {
            // The cancel action first, then the others as they stand.
            std::vector<std::shared_ptr<ui::AlertAction>> actions = alert->actions();
            std::stable_partition(actions.begin(), actions.end(),
                                  [](const auto& a) { return a->style() == ui::AlertActionStyle::Cancel; });
            for (const auto& c : controls())
                for (const auto& a : actions)
                    if (auto button = alert->buttonForAction(a.get()); button && c.control.view == button)
                        ways.push_back({StepKind::Tap, c.key});
        } else {
            if (DesktopInput::backControl(*window)) ways.push_back({StepKind::Escape, {}});
            for (const char* verb : {"done", "home"})
                if (auto control = DesktopInput::actionControl(*window, {verb}))
                    for (const auto& c : controls())
                        if (c.control.view == control) ways.push_back({StepKind::Tap, c.key});
        }
        const std::string id = screenId();
        if (ways.empty()) {
            // A screen without a way out may go by itself (a note that closes after a while).
            if (tried[id]++ > 0) break;
            m_host.advance(kSelfCloseWait);
            rest();
            continue;
        }
        const Step way = ways[static_cast<std::size_t>(tried[id]++) % ways.size()];
        if (!act(way, trail)) {
            if (m_quit) return false;
            break;
        }
    }
    // A replay that reached its last step on the way home was stopped, not trapped.
    if (m_quit || (m_options.stopAt > 0 && m_steps >= m_options.stopAt)) return false;
    add("Trap", "home cannot be reached by back, close, Done or Esc from " + screenId(), trail);
    return false;
}

bool Explorer::recover() {
    // A screen that opens meanwhile (a photo waiting for home) is closed on the next round.
    for (int round = 0; round < 3 && !atHome(); ++round) {
        auto* window = m_host.window();
        if (!window) return false;
        dismissAll(*window);
        rest();
    }
    m_photoPending = false;
    return atHome();
}

void Explorer::dismissAll(platform::ui::Window& window) {
    if (auto root = window.rootViewController()) {
        if (root->presentedViewController()) root->dismissViewController(false);
        // A screen presented from a child of the root presents from the root as well.
        if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(root)) {
            const auto stack = nav->viewControllers();
            for (const auto& vc : stack)
                if (classOf(*vc) == m_homeClass) {
                    nav->popToViewController(vc, false);
                    break;
                }
        }
    }
}

std::vector<Finding> Explorer::run() {
    m_started = realSeconds();
    // Drawn apart from the exploring order, which then stays the same whatever the budget.
    std::mt19937_64 quitRandom(m_options.seed ^ 0x5eedULL);
    std::uniform_int_distribution<int> quitAt(m_options.maxSteps / 2, m_options.maxSteps);
    m_quitStep = quitAt(quitRandom);
    m_host.advance(kLaunchTime);
    rest();
    m_homeClass = screenClass();
    if (m_options.trace) m_options.trace("home: " + m_homeClass);
    {
        std::vector<Step> none;
        check({}, none);
    }

    std::deque<std::vector<Step>> frontier{{}};
    const std::vector<StepKind> events = {StepKind::Escape, StepKind::FocusTwice, StepKind::HandPhoto,
                                          StepKind::DropPhoto, StepKind::DropBadFile};
    std::bernoulli_distribution tryEvent(m_options.eventChance);
    while (!frontier.empty() && budgetLeft()) {
        const std::vector<Step> path = std::move(frontier.front());
        frontier.pop_front();
        std::vector<Step> trail;
        if (!atHome() && !goHome(trail) && !m_quit && !recover()) break;
        if (m_quit) break;
        trail.clear();
        bool followed = true;
        for (const auto& step : path)
            if (!act(step, trail)) {
                followed = false;
                break;
            }
        if (m_quit) break;
        if (followed && path.size() < static_cast<std::size_t>(m_options.maxDepth)) {
            const std::string id = screenId();
            if (m_expanded.insert(id).second) {
                auditScreen(id, trail);
                std::vector<std::vector<Step>> next;
                for (const auto& c : controls()) {
                    auto longer = path;
                    longer.push_back({StepKind::Tap, c.key});
                    next.push_back(std::move(longer));
                }
                for (StepKind e : events)
                    if (tryEvent(m_random)) {
                        auto longer = path;
                        longer.push_back({e, {}});
                        next.push_back(std::move(longer));
                    }
                std::shuffle(next.begin(), next.end(), m_random);
                for (auto& n : next)
                    frontier.push_back(std::move(n));
            }
        }
        if (!goHome(trail) && !m_quit && !recover()) break;
    }
    // The quit comes at its step or, when the budget ran out first, at the end.
    if (!m_quit && m_options.stopAt <= 0) {
        std::vector<Step> trail;
        m_quitStep = m_steps;
        act({StepKind::Quit, {}}, trail);
    }
    return m_findings;
}

} // namespace tintora::explorer
