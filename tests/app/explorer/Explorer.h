#pragma once
// The app explores itself. From launch it taps every visible, enabled control of each screen
// it reaches (a screen is its front controller and the controls it shows), breadth-first to a
// bounded depth, in an order drawn from a seed, and mixes in what a desktop does to a running
// app: Esc, the window losing and regaining focus twice, a photo handed over by a second
// launch, a photo and a file that is no photo dropped on the window, and a quit at a random
// step. After every step it checks that no crash report appeared, that nothing was logged at
// error level that the step did not expect, that the screen reached passes the screen audit
// (once per screen), and that home can be reached from there within a few steps by the
// screen's own back, close, Done or Esc. A photo handed over must open in the editor once home
// shows. Every finding keeps the steps that led to it, so the run can be replayed from its seed.

#include "platform/host/HeadlessHost.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace tintora::explorer {

struct ExplorerOptions {
    std::uint64_t seed = 1;
    std::string device = "phone";
    // Every action counts (replays and the ways home included); the run ends after this many.
    int maxSteps = 300;
    // Real seconds the run may take; 0: no limit.
    double maxSeconds = 0;
    // How many steps from home a screen may lie and still be expanded.
    int maxDepth = 4;
    // Stop (without the quit) once this many steps were taken: a finding's replay. 0: never.
    int stopAt = 0;
    // Chance that each desktop event is tried on a screen beside its controls.
    double eventChance = 0.3;
    // Audit each new screen.
    bool audit = true;
    // A photo to hand over and drop; a file that is no photo.
    std::filesystem::path photo;
    std::filesystem::path badFile = "/etc/passwd";
    // "device · path · rule" lines of findings known to be open.
    std::set<std::string> openAuditFindings;
    // Each step is printed as it is taken (a crash then shows where it happened).
    std::function<void(const std::string&)> trace;
};

enum class StepKind { Tap, Escape, FocusTwice, HandPhoto, DropPhoto, DropBadFile, Quit };

struct Step {
    StepKind kind = StepKind::Tap;
    std::string control; // the tapped control: its audit path, then "#n" among equal paths
    std::string describe() const;
};

struct Finding {
    std::string rule; // "Crash report", "Error logged", "Audit: <rule>", "Trap", "Photo lost", ...
    std::string screen;
    std::string detail;
    std::vector<Step> steps; // from home, the last way there
    int step = 0;            // the run's step count when it was found
};

class Explorer {
public:
    // How many steps the way home may take before the screen counts as a trap.
    static constexpr int kMaxStepsHome = 8;
    // How long a screen without a way out is given to go by itself.
    static constexpr double kSelfCloseWait = 5.0;
    // Longest wait for a screen to come to rest after a step.
    static constexpr double kMaxRest = 8.0;
    static constexpr double kRestStep = 0.5;
    // Time for the launch video to end and the home screen to show.
    static constexpr double kLaunchTime = 15.0;

    Explorer(platform::host::HeadlessHost& host, ExplorerOptions options);
    ~Explorer();

    // Launches nothing: the host's app must have been launched. Runs until the budget is
    // spent, the frontier is empty or the app quits.
    std::vector<Finding> run();

    int stepsTaken() const { return m_steps; }
    std::size_t screensSeen() const { return m_expanded.size(); }
    bool quit() const { return m_quit; }

private:
    struct Control;
    bool budgetLeft() const;
    std::vector<Control> controls();
    std::string screenId();
    std::string screenClass();
    bool atHome();
    // Takes the step (the quit instead when its turn has come); false when it could not be
    // taken (its control is gone) or the app quit.
    bool act(const Step& step, std::vector<Step>& trail);
    void perform(const Step& step);
    void rest();
    void check(const Step& step, const std::vector<Step>& trail);
    void auditScreen(const std::string& id, const std::vector<Step>& trail);
    // Back, close, Done or Esc until home shows; a trap finding when it does not.
    bool goHome(std::vector<Step>& trail);
    // Home by force after a trap: every presented screen dismissed, the stack popped.
    bool recover();
    void dismissAll(platform::ui::Window& window);
    bool editorShows();
    // The save button of the editor on screen (nullptr when none shows): a photo that opens makes a new one.
    platform::ui::ViewPtr shownEditorSave();
    void add(const std::string& rule, const std::string& detail, const std::vector<Step>& trail);

    platform::host::HeadlessHost& m_host;
    ExplorerOptions m_options;
    std::mt19937_64 m_random;
    int m_steps = 0;
    int m_quitStep = 0;
    bool m_quit = false;
    double m_started = 0;
    std::string m_homeClass;
    std::set<std::string> m_expanded;
    std::set<std::string> m_reported;
    std::vector<Finding> m_findings;
    std::size_t m_crashReports = 0;
    std::vector<std::string> m_errors;    // error lines logged since the last check
    std::vector<std::string> m_recentLog; // the last lines logged, for findings
    bool m_photoPending = false;
    std::string m_photoHandedOn;
    bool m_editorShowed = false;
};

} // namespace tintora::explorer
