// app_explorer: runs the app headless in a fresh sandbox and lets it explore itself from one
// seed on one device (Explorer.h). Exit status 0 when nothing was found, 1 with the findings
// on standard output, each with the steps that led to it and the command that replays it;
// 2 for a bad argument.
//
//   app_explorer [--seed N] [--device phone|notch|pad] [--steps N] [--seconds S] [--depth N]
//                [--stop-at N] [--no-audit] [--quiet]

#include "app/AppDelegateFactory.h"
#include "platform/foundation/Sandbox.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/HostMain.h"
#include "platform/host/HostSettings.h"
#include "platform/host/OutwardLog.h"
#include "platform/services/Browser.h"
#include "platform/ui/DeviceProfile.h"
#include "tests/app/explorer/Explorer.h"
#include "tests/support/AuditExceptions.h"
#include "tests/support/platform/TempDir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

namespace fs = std::filesystem;
using tintora::explorer::Explorer;
using tintora::explorer::ExplorerOptions;
using tintora::explorer::Finding;

// Returns the exit status for a bad argument, so that main can print the reason and leave in one
// statement.
int usage(const std::string& why) {
    std::cerr << "app_explorer: " << why
              << "\nusage: app_explorer [--seed N] [--device phone|notch|pad] [--steps N] [--seconds S] "
                 "[--depth N] [--stop-at N] [--no-audit] [--quiet]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    ExplorerOptions options;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i onto the value, so the loop does not read it again as an option; null when the
        // option is the last word.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        // The whole word must be a number: "12x" leaves end at the x and is refused.
        auto number = [&](double& out) {
            const char* v = value();
            if (!v) return false;
            char* end = nullptr;
            out = std::strtod(v, &end);
            return end && *end == '\0';
        };
        // The name is compared before number() runs, so a value is consumed only by the option it
        // belongs to. A value out of range, as in "--steps 0", fails its branch, matches no later
        // one and ends in usage().
        double n = 0;
        if (arg == "--seed" && number(n) && n >= 0)
            options.seed = static_cast<std::uint64_t>(n);
        else if (arg == "--device" && i + 1 < argc)
            options.device = argv[++i];
        else if (arg == "--steps" && number(n) && n > 0)
            options.maxSteps = static_cast<int>(n);
        else if (arg == "--seconds" && number(n) && n >= 0)
            options.maxSeconds = n;
        else if (arg == "--depth" && number(n) && n >= 0)
            options.maxDepth = static_cast<int>(n);
        else if (arg == "--stop-at" && number(n) && n > 0)
            options.stopAt = static_cast<int>(n);
        else if (arg == "--no-audit")
            options.audit = false;
        else if (arg == "--quiet")
            quiet = true;
        else
            return usage("cannot use " + arg);
    }
    // Checked before the sandbox is made, so a wrong device name leaves nothing behind.
    const auto profile = platform::ui::DeviceProfile::named(options.device);
    if (!profile) return usage("no device " + options.device);
    options.photo = fs::path(TINTORA_SAMPLE_PHOTOS_DIR) / "astronaut.png";
    for (const auto& line : auditexceptions::openFindings(fs::path(TINTORA_FIXTURES_DIR) / "screens" /
                                                          "audit-open-findings.txt")) {
        // "device · screen · path · rule": the explorer names screens its own way.
        static const std::string kSep = " · ";
        // Cuts out the screen: "phone · Home · a/b · clip" becomes "phone · a/b · clip", the key
        // that auditScreen() builds. The second part starts at its separator, so none has to be
        // added. A line with fewer than two separators is skipped.
        auto first = line.find(kSep),
             second = first == std::string::npos ? first : line.find(kSep, first + 1);
        if (second != std::string::npos)
            options.openAuditFindings.insert(line.substr(0, first) + line.substr(second));
    }
    // Unlike the audit lines above, which keep a finding from being recorded at all, these only
    // sort recorded findings into known and new.
    std::vector<std::string> knownOpen;
    {
        // If the file cannot be opened, the first getline fails and every finding counts as new.
        std::ifstream in(fs::path(TINTORA_SOURCE_DIR) / "tests" / "app" / "explorer" / "open-findings.txt");
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#') knownOpen.push_back(line);
    }
    auto isKnown = [&](const Finding& f) {
        const std::string said = f.rule + " · " + f.screen + " · " + f.detail;
        // An entry matches as a prefix, so "Trap · " alone would cover every trap. That also lets
        // an entry match when log lines were appended to the detail.
        return std::any_of(knownOpen.begin(), knownOpen.end(),
                           [&](const std::string& k) { return said.rfind(k, 0) == 0; });
    };
    // Flushed line by line, so the last step is visible if the process dies. With --quiet the
    // trace stays empty, and findings then carry no log lines either.
    if (!quiet) options.trace = [](const std::string& line) { std::cout << line << std::endl; };

    platform_test::TempDir sandbox("tintora-explore");
    // Set ahead of the settings, the shader cache and the launch, so that paths resolved through
    // Sandbox point into the temporary directory from the start.
    platform::foundation::Sandbox::setRoot(sandbox.path());
    auto& settings = platform::host::HostSettings::shared();
    settings.setDeviceName(options.device);
    settings.setHeadless(true);
    platform::host::HostMain::prepareShaderCache();

    // Kept outside the block below, because the report is printed after the host and the explorer
    // are gone.
    std::vector<Finding> findings;
    int steps = 0;
    std::size_t screens = 0;
    {
        platform::host::HeadlessHost host(*profile);
        platform::host::OutwardLog::install();
        platform::services::Browser::setRecorder(
            [](const std::string&, const std::string& url) { platform::host::OutwardLog::recordURL(url); });
        host.launch(tintora::makeAppDelegate());
        // Built after the launch: its log sink and its count of pending crash reports start here,
        // so only what comes later becomes a finding. It refers to the host, which is declared
        // first and therefore outlives it.
        Explorer explorer(host, options);
        findings = explorer.run();
        steps = explorer.stepsTaken();
        screens = explorer.screensSeen();
        // Without --stop-at the run has already shut the host down in its Quit step; a replay may
        // stop before that step, and then this is the first shutdown. The outward log is still
        // installed while it happens.
        host.shutdown();
        platform::host::OutwardLog::uninstall();
        platform::services::Browser::setRecorder(nullptr);
    }
    std::size_t known = 0;
    for (const auto& f : findings)
        if (isKnown(f)) {
            ++known;
            // Only the first line of the detail; the log lines after it are left out.
            std::cout << "known open: " << f.rule << " on " << f.screen << ": "
                      << f.detail.substr(0, f.detail.find('\n')) << std::endl;
        }
    std::cout << "explored seed " << options.seed << " on the " << options.device << ": " << steps
              << " steps, " << screens << " screens, " << findings.size() - known << " finding(s)"
              << (known ? ", " + std::to_string(known) + " known open" : std::string()) << std::endl;
    // Known findings alone still give status 0: with five findings, two of them known, the summary
    // says 3 and the status is 1.
    if (findings.size() == known) return 0;
    sandbox.keep();
    for (const auto& f : findings) {
        if (isKnown(f)) continue;
        std::cout << "\nFINDING " << f.rule << " on " << f.screen << " (step " << f.step << ", seed "
                  << options.seed << ", " << options.device << "): " << f.detail << "\n  from home:\n";
        for (const auto& s : f.steps)
            std::cout << "    " << s.describe() << "\n";
        // The seed alone does not fix the run. The quit step is drawn between half of --steps and
        // all of it (150 to 300 for 300), and --depth decides which screens are expanded, so both
        // are repeated. --stop-at ends the replay at the step count where the finding was made.
        std::cout << "  replay: app_explorer --seed " << options.seed << " --device " << options.device
                  << " --steps " << options.maxSteps << " --depth " << options.maxDepth << " --stop-at "
                  << f.step << "\n";
    }
    std::cout << "the sandbox is kept in " << sandbox.path().string() << std::endl;
    return 1;
}
