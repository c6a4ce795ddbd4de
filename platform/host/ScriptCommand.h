#pragma once
// One line of a driver script, parsed. A script has one command a line; blank lines and
// lines starting with '#' are skipped. Coordinates are points, times seconds, angles
// radians. Text arguments run to the end of the line (surrounding double quotes are
// dropped); `type` understands \n (Return), \b (Backspace) and \\.
//
//   tap X Y                    doubletap X Y            longpress X Y SECONDS
//   drag X1 Y1 X2 Y2 [SECONDS] pinch CX CY SCALE        rotate CX CY RADIANS
//   type TEXT                  wait SECONDS             tap-label TEXT
//   expect-label TEXT          open-url URL             background
//   foreground                 screenshot FILE          dump-tree FILE
//   hold-drag X1 Y1 X2 Y2 HOLD [SECONDS]   (the finger rests HOLD seconds, then moves)
//   press X Y                  release [X Y]  (one finger held down across the commands between)
//   move X Y                   (the held finger moves there)
//   network online|offline     (the machine's reachability: offline reads as no network;
//                               online returns to what the machine really has)
//   audit SCREEN               (the screen audit of what shows now, under the name SCREEN;
//                               each finding printed on standard error as
//                               "audit: SCREEN · view path · rule · measured value")
//   reveal TEXT                (the scroll views around the view showing TEXT scroll it into
//                               sight, as a swipe would; the same walk then runs on every device)
//   show-scene STORYBOARD IDENTIFIER  (the scene registered under those names is presented
//                               over what shows, as a screen presents a page: how a walk reaches
//                               a page that no screen of the app opens)
//   dismiss                    (the page presented last is dismissed)

#include <optional>
#include <string>
#include <vector>

namespace platform::host {

class ScriptCommand {
public:
    enum class Kind {
        Tap,
        DoubleTap,
        LongPress,
        Drag,
        Pinch,
        Rotate,
        Type,
        Wait,
        TapLabel,
        ExpectLabel,
        OpenURL,
        Background,
        Foreground,
        Screenshot,
        DumpTree,
        HoldDrag,
        Press,
        Release,
        Move,
        Network,
        Audit,
        Reveal,
        ShowScene,
        Dismiss,
    };

    // Bounds on times so that a typo cannot make a run last for days.
    static constexpr double kMaxWait = 600;
    static constexpr double kMaxGesture = 60;
    static constexpr double kDefaultDragDuration = 0.3;

    Kind kind = Kind::Wait;
    int line = 0; // 1-based line in the script
    std::vector<double> numbers;
    std::string text; // label, file name, URL, or the text to type (escapes resolved)

    // The command on `text` (one line), or nullopt with `error` set. A blank or comment
    // line gives nullopt with an empty error.
    static std::optional<ScriptCommand> parse(const std::string& text, int line, std::string* error);
    // Every command of a script; stops at the first bad line with `error` naming it. A
    // screenshot or dump-tree into a folder that does not exist is a bad line.
    static std::optional<std::vector<ScriptCommand>> parseScript(const std::string& script,
                                                                 std::string* error);

    static const char* name(Kind kind);
    // The folder an output file (screenshot, dump-tree) would go into when it does not
    // exist; empty when it does (a bare file name goes into the working folder).
    static std::string missingOutputFolder(const std::string& file);
};

} // namespace platform::host
