// What every end-to-end walk needs: the built executable run in a fresh sandbox, its events,
// tree dumps and screenshots read back.

#pragma once

#include "platform/graphics/ImageCodec.h"
#include "tests/support/FileSnapshot.h"
#include "tests/support/platform/ImageChecks.h"
#include "tests/support/platform/TempDir.h"
#include "tests/support/platform/XvfbServer.h"

#include "platform/graphics/ImageUtils.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

using nlohmann::json;

inline std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct AppRun {
    int status = -1;
    std::string err;
};

class E2eTest : public ::testing::Test {
protected:
    fs::path dir;
    fs::path sandbox;
    fs::path pictures; // the desktop's Pictures folder for runApp; empty: none

    void SetUp() override {
        auto name = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
        m_scratch.emplace("tintora-e2e-" + name);
        dir = m_scratch->path();
        sandbox = dir / "sandbox";
    }
    // A failed walk's screenshots and trees stay for a look.
    void TearDown() override {
        if (HasFailure()) m_scratch->keep();
        m_scratch.reset();
    }

    // A copy of a walk script with one word swapped (the crop step's two ways on).
    fs::path script(const std::string& name, const std::string& from = {}, const std::string& to = {}) {
        std::string text = readAll(fs::path(E2E_SCRIPTS_DIR) / name);
        if (!from.empty())
            for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
                text.replace(at, from.size(), to);
        auto path = dir / name;
        std::ofstream(path) << text;
        return path;
    }

    // Runs the app in `dir` (scripts write their screenshots and trees there), without a
    // display unless one is given.
    AppRun runApp(const std::vector<std::string>& args, const std::string& display = {}) {
        auto errPath = dir / "stderr.txt";
        // The machine's own Pictures folder never becomes a walk's photo library: a walk sees
        // the sandbox's sample library unless it names a Pictures folder of its own.
        const fs::path picturesFolder = pictures.empty() ? dir / "no-Pictures" : pictures;
        std::string cmd = "cd " + quote(dir.string()) + " && env -u WAYLAND_DISPLAY ";
        cmd += display.empty() ? "-u DISPLAY " : "DISPLAY=" + quote(display) + " ";
        cmd += "XDG_PICTURES_DIR=" + quote(picturesFolder.string()) + " ";
        cmd += quote(NEWTINTORA_EXECUTABLE);
        for (const auto& a : args)
            cmd += " " + quote(a);
        cmd += " >/dev/null 2>" + quote(errPath.string());
        int rc = std::system(cmd.c_str());
        AppRun r;
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        r.err = readAll(errPath);
        return r;
    }

    std::vector<json> events() const {
        std::vector<json> out;
        std::istringstream lines(readAll(sandbox / "Library" / "Analytics" / "events.jsonl"));
        for (std::string line; std::getline(lines, line);) {
            auto e = json::parse(line, nullptr, false);
            if (!e.is_discarded()) out.push_back(e);
        }
        return out;
    }

    static std::string eventName(const json& e) { return e.value("name", e.value("event", std::string())); }

    const json* firstEvent(const std::vector<json>& all, const std::string& name) const {
        for (const auto& e : all)
            if (eventName(e) == name) return &e;
        return nullptr;
    }

    static std::string attribute(const json& e, const std::string& key) {
        for (const char* field : {"attributes", "parameters", "params"})
            if (e.contains(field) && e[field].contains(key) && e[field][key].is_string())
                return e[field][key].get<std::string>();
        return {};
    }

private:
    std::optional<platform_test::TempDir> m_scratch;
};

// Every text and identifier the tree dump shows, flattened.
// Whether `node` or a view under it shows exactly `text`.
inline bool showsText(const json& node, const std::string& text) {
    if (node.value("text", std::string()) == text) return true;
    if (node.contains("children"))
        for (const auto& c : node["children"])
            if (showsText(c, text)) return true;
    return false;
}

inline void collectLabels(const json& node, std::set<std::string>& out) {
    for (const char* key : {"text", "accessibilityIdentifier", "identifier", "label", "title"})
        if (node.contains(key) && node[key].is_string()) out.insert(node[key].get<std::string>());
    if (node.contains("children"))
        for (const auto& c : node["children"])
            collectLabels(c, out);
}

inline std::set<std::string> labelsIn(const fs::path& tree) {
    std::set<std::string> out;
    auto j = json::parse(readAll(tree), nullptr, false);
    if (!j.is_discarded()) collectLabels(j, out);
    return out;
}

struct Shot {
    platform::graphics::ImagePtr img;
    explicit Shot(const fs::path& p) {
        auto d = platform::graphics::ImageCodec::decodeFile(p.string());
        if (d) img = d.image;
    }
    // Max − min of the channels: 0 for grey.
    int saturation(int x, int y) const {
        const std::uint8_t* p = img->pixelAt(x, y);
        return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
    }
    int difference(const Shot& o, int x, int y) const {
        const std::uint8_t *a = img->pixelAt(x, y), *b = o.img->pixelAt(x, y);
        return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
    }
};

// Samples every fourth pixel of the rows [top, bottom) points inside the canvas's columns.
template <class F> int countInCanvas(double top, double bottom, F&& f) {
    int n = 0;
    for (int y = int(top * 2); y < int(bottom * 2); y += 4)
        for (int x = 24; x < 726; x += 4)
            if (f(x, y)) ++n;
    return n;
}

// The frame (points, window coordinates) of the first view with that identifier.
inline bool frameOf(const json& node, const std::string& identifier, double frame[4]) {
    if (node.value("accessibilityIdentifier", std::string()) == identifier && node.contains("frame")) {
        const auto& f = node["frame"];
        frame[0] = f.value("x", 0.0);
        frame[1] = f.value("y", 0.0);
        frame[2] = f.value("width", 0.0);
        frame[3] = f.value("height", 0.0);
        return true;
    }
    if (node.contains("children"))
        for (const auto& c : node["children"])
            if (frameOf(c, identifier, frame)) return true;
    return false;
}

} // namespace e2e
