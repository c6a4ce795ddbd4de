/*
 * Turns a text script into a list of commands for a host to carry out, and runs none of them
 * itself. A script is split into lines, and each line is trimmed, matched by its first word
 * against one table, then read as either free text or a list of numbers. Numbers are checked first
 * for count and then for range. The first bad line rejects the whole script with a message naming
 * that line, so a caller gets either a complete list or nothing.
 */
#include "platform/host/ScriptCommand.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace platform::host {

namespace {

// One row of the command table. Both number bounds are inclusive and matter only when takesText is
// false, because parse returns a text command before it counts numbers.
struct Spec {
    const char* name;
    ScriptCommand::Kind kind;
    int minNumbers;
    int maxNumbers;
    bool takesText;
};

// Both parse and name search this table, so a new command needs a row here, plus a case in
// checkRanges if its numbers have limits.
constexpr Spec kSpecs[] = {
    {"tap", ScriptCommand::Kind::Tap, 2, 2, false},
    {"doubletap", ScriptCommand::Kind::DoubleTap, 2, 2, false},
    {"longpress", ScriptCommand::Kind::LongPress, 3, 3, false},
    {"drag", ScriptCommand::Kind::Drag, 4, 5, false},
    {"pinch", ScriptCommand::Kind::Pinch, 3, 3, false},
    {"rotate", ScriptCommand::Kind::Rotate, 3, 3, false},
    {"type", ScriptCommand::Kind::Type, 0, 0, true},
    {"wait", ScriptCommand::Kind::Wait, 1, 1, false},
    {"tap-label", ScriptCommand::Kind::TapLabel, 0, 0, true},
    {"expect-label", ScriptCommand::Kind::ExpectLabel, 0, 0, true},
    {"open-url", ScriptCommand::Kind::OpenURL, 0, 0, true},
    {"background", ScriptCommand::Kind::Background, 0, 0, false},
    {"foreground", ScriptCommand::Kind::Foreground, 0, 0, false},
    {"screenshot", ScriptCommand::Kind::Screenshot, 0, 0, true},
    {"dump-tree", ScriptCommand::Kind::DumpTree, 0, 0, true},
    {"hold-drag", ScriptCommand::Kind::HoldDrag, 5, 6, false},
    {"press", ScriptCommand::Kind::Press, 2, 2, false},
    {"release", ScriptCommand::Kind::Release, 0, 2, false},
    {"move", ScriptCommand::Kind::Move, 2, 2, false},
    {"network", ScriptCommand::Kind::Network, 0, 0, true},
    {"audit", ScriptCommand::Kind::Audit, 0, 0, true},
    {"reveal", ScriptCommand::Kind::Reveal, 0, 0, true},
    {"show-scene", ScriptCommand::Kind::ShowScene, 0, 0, true},
    {"dismiss", ScriptCommand::Kind::Dismiss, 0, 0, false},
};

// Stripping \r as well lets scripts with Windows line endings parse, since getline leaves it on
// the line.
std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::optional<double> parseNumber(const std::string& word) {
    if (word.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(word.c_str(), &end);
    // The end check rejects partly numeric words such as "12px", errno catches overflow such as
    // 1e999, and isfinite rejects "inf" and "nan", which strtod accepts.
    if (errno != 0 || end != word.c_str() + word.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Failure shows only in *error, which must be empty on entry; the empty result alone does not
// signal it. Each escape is consumed as a pair from left to right, so two backslashes followed by
// n give one backslash and the letter n, not a line break.
std::string unescapeTyped(const std::string& s, std::string* error) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (i + 1 >= s.size()) {
            *error = "a lone backslash at the end of the text (write \\\\ for a backslash)";
            return {};
        }
        char c = s[++i];
        if (c == 'n')
            out += '\n';
        else if (c == 'b')
            out += '\b';
        else if (c == '\\')
            out += '\\';
        else {
            *error = std::string("unknown escape \\") + c + " (use \\n, \\b or \\\\)";
            return {};
        }
    }
    return out;
}

// Checks the ranges each command's numbers must be in; empty when fine.
std::string checkRanges(const ScriptCommand& c) {
    // The indexing below is unchecked and relies on parse having verified the count. The messages
    // spell out the limits as text, so they must be changed together with kMaxGesture and
    // kMaxWait.
    const auto& n = c.numbers;
    using K = ScriptCommand::Kind;
    switch (c.kind) {
    case K::LongPress:
        if (n[2] <= 0 || n[2] > ScriptCommand::kMaxGesture)
            return "the press must last more than 0 and at most 60 seconds";
        break;
    case K::Drag:
        // The duration is optional, so its presence is tested before it is read.
        if (n.size() > 4 && (n[4] <= 0 || n[4] > ScriptCommand::kMaxGesture))
            return "the drag must last more than 0 and at most 60 seconds";
        break;
    case K::HoldDrag:
        if (n[4] <= 0 || n[4] > ScriptCommand::kMaxGesture)
            return "the hold must last more than 0 and at most 60 seconds";
        if (n.size() > 5 && (n[5] <= 0 || n[5] > ScriptCommand::kMaxGesture))
            return "the drag must last more than 0 and at most 60 seconds";
        break;
    case K::Pinch:
        if (n[2] <= 0) return "the scale must be greater than 0";
        break;
    case K::Release:
        // The table's range of 0 to 2 lets a single number through, so it is turned down here.
        if (n.size() == 1) return "release takes no point or both X and Y";
        break;
    case K::Wait:
        // Unlike a gesture's duration, a wait of 0 is allowed.
        if (n[0] < 0 || n[0] > ScriptCommand::kMaxWait) return "the wait must be between 0 and 600 seconds";
        break;
    default:
        break;
    }
    return {};
}

} // namespace

std::string ScriptCommand::missingOutputFolder(const std::string& file) {
    std::filesystem::path parent = std::filesystem::path(file).parent_path();
    // A bare file name such as "a.png" has no parent and needs no folder check.
    if (parent.empty()) return {};
    std::error_code ec;
    // With the error code, exists does not throw; a path that cannot be examined counts as
    // missing.
    return std::filesystem::exists(parent, ec) ? std::string() : parent.string();
}

const char* ScriptCommand::name(Kind kind) {
    for (const auto& s : kSpecs)
        if (s.kind == kind) return s.name;
    return "?";
}

// An empty result means either a blank or # line, or a failure. Only *error tells them apart, so a
// caller that passes null cannot distinguish them.
std::optional<ScriptCommand> ScriptCommand::parse(const std::string& rawLine, int line, std::string* error) {
    std::string err;
    auto fail = [&](const std::string& message) -> std::optional<ScriptCommand> {
        if (error) *error = "line " + std::to_string(line) + ": " + message;
        return std::nullopt;
    };
    if (error) error->clear();
    std::string text = trim(rawLine);
    if (text.empty() || text[0] == '#') return std::nullopt;

    auto space = text.find_first_of(" \t");
    std::string word = text.substr(0, space);
    std::string rest = space == std::string::npos ? std::string() : trim(text.substr(space));
    const Spec* spec = nullptr;
    for (const auto& s : kSpecs)
        if (word == s.name) spec = &s;
    if (!spec) return fail("unknown command '" + word + "'");

    ScriptCommand cmd;
    cmd.kind = spec->kind;
    cmd.line = line;
    if (spec->takesText) {
        // One outer pair of quotes is dropped, which keeps blanks at the ends: type " hi " yields
        // the text with both spaces. The size test keeps a lone quote from matching itself, and ""
        // ends up empty and is refused below.
        if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"')
            rest = rest.substr(1, rest.size() - 2);
        if (rest.empty()) return fail(std::string(spec->name) + " needs an argument");
        if (cmd.kind == Kind::Type) {
            cmd.text = unescapeTyped(rest, &err);
            if (!err.empty()) return fail(err);
        } else {
            cmd.text = rest;
        }
        if (cmd.kind == Kind::Network && cmd.text != "online" && cmd.text != "offline")
            return fail("network takes online or offline");
        // Only the presence of a blank is checked; the text stays in one piece.
        if (cmd.kind == Kind::ShowScene && cmd.text.find_first_of(" \t") == std::string::npos)
            return fail("show-scene takes a storyboard's name and a scene's identifier");
        return cmd;
    }
    std::istringstream in(rest);
    std::string arg;
    while (in >> arg) {
        auto v = parseNumber(arg);
        if (!v) return fail("'" + arg + "' is not a number");
        cmd.numbers.push_back(*v);
    }
    int count = int(cmd.numbers.size());
    if (count < spec->minNumbers || count > spec->maxNumbers) {
        std::string expected =
            spec->minNumbers == spec->maxNumbers
                ? std::to_string(spec->minNumbers)
                : std::to_string(spec->minNumbers) + " or " + std::to_string(spec->maxNumbers);
        return fail(std::string(spec->name) + " takes " + expected + " numbers, got " +
                    std::to_string(count));
    }
    // This must follow the count check, which guarantees the numbers that checkRanges indexes.
    if (auto bad = checkRanges(cmd); !bad.empty()) return fail(bad);
    return cmd;
}

// A script with only blank lines and comments gives an empty list, not a failure. On success
// *error is left untouched.
std::optional<std::vector<ScriptCommand>> ScriptCommand::parseScript(const std::string& script,
                                                                     std::string* error) {
    std::vector<ScriptCommand> out;
    std::istringstream in(script);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Skipped lines count too, so reported numbers match the script as written.
        ++number;
        std::string err;
        auto cmd = parse(line, number, &err);
        if (cmd && (cmd->kind == Kind::Screenshot || cmd->kind == Kind::DumpTree)) {
            // Output goes only into a folder that exists: a typo in a folder name stops the
            // run before anything runs, never leaving files somewhere unexpected.
            if (auto missing = missingOutputFolder(cmd->text); !missing.empty()) {
                err = "line " + std::to_string(number) + ": " + name(cmd->kind) + ": the folder '" + missing +
                      "' does not exist";
                // Dropping the command while err is set sends this line into the failure branch
                // below.
                cmd.reset();
            }
        }
        if (cmd) {
            out.push_back(std::move(*cmd));
        } else if (!err.empty()) {
            if (error) *error = err;
            return std::nullopt;
        }
    }
    return out;
}

} // namespace platform::host
