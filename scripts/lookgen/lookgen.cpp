// lookgen: writes the photo editor's lookup tables from a recipe file.
//
//   lookgen RECIPES OUTPUT_ROOT
//
// Each table is a 512 x 512 opaque RGB PNG of 8 x 8 tiles of 64 x 64: tile number (row by
// row) = blue level 0..63, x inside a tile = red level, y = green level. Entry (r, g, b)
// holds the colour the grade gives the input level (r, g, b) / 63. The output is the same
// bytes on every run (fixed zlib settings, no time stamps).
//
// Recipe lines (blank lines and lines starting with '#' are skipped):
//   <path relative to OUTPUT_ROOT>: op args; op args; ...
// Ops, applied in order to straight colour in 0..1 (clamped after each):
//   exposure E            rgb * 2^E
//   contrast C            (rgb - 0.5) * C + 0.5
//   saturation S          luma + S * (rgb - luma)          (luma: Rec. 709 weights)
//   temperature T         r * (1 + 0.1 T), b * (1 - 0.1 T)
//   tint T                g * (1 - 0.08 T)
//   lift R G B            c + (1 - c) * lift               (raised, coloured blacks)
//   gain R G B            c * gain
//   gamma G               c^(1 / G)
//   mono WR WG WB         every channel = WR r + WG g + WB b
//   map R1 G1 B1 R2 G2 B2 luma mapped from colour 1 (black end) to colour 2 (white end)
//   map3 R1 G1 B1 R2 G2 B2 R3 G3 B3   the same through a middle colour at luma 0.5
//   split R1 G1 B1 R2 G2 B2 A         shadows toward colour 1, highlights toward colour 2
//   scurve K              mix(c, smoothstep(0, 1, c), K)
//   channelgamma GR GG GB per-channel gamma (cross-processing)
//   bleach A              mix(c, overlay of luma on c, desaturated, A)
//   strength A            mix(input, result so far, A)

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Colour = std::array<double, 3>;

struct Op {
    std::string name;
    std::vector<double> args;
};

double clamp01(double v) {
    return std::min(1.0, std::max(0.0, v));
}

double luma(const Colour& c) {
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
}

bool arity(const Op& op, std::size_t n) {
    if (op.args.size() == n) return true;
    std::cerr << "lookgen: " << op.name << " takes " << n << " numbers\n";
    return false;
}

bool apply(const Op& op, const Colour& input, Colour& c) {
    const auto& a = op.args;
    if (op.name == "exposure") {
        if (!arity(op, 1)) return false;
        for (double& v : c)
            v *= std::pow(2.0, a[0]);
    } else if (op.name == "contrast") {
        if (!arity(op, 1)) return false;
        for (double& v : c)
            v = (v - 0.5) * a[0] + 0.5;
    } else if (op.name == "saturation") {
        if (!arity(op, 1)) return false;
        const double y = luma(c);
        for (double& v : c)
            v = y + a[0] * (v - y);
    } else if (op.name == "temperature") {
        if (!arity(op, 1)) return false;
        c[0] *= 1 + 0.1 * a[0];
        c[2] *= 1 - 0.1 * a[0];
    } else if (op.name == "tint") {
        if (!arity(op, 1)) return false;
        c[1] *= 1 - 0.08 * a[0];
    } else if (op.name == "lift") {
        if (!arity(op, 3)) return false;
        for (int k = 0; k < 3; ++k)
            c[k] = c[k] + (1 - c[k]) * a[k];
    } else if (op.name == "gain") {
        if (!arity(op, 3)) return false;
        for (int k = 0; k < 3; ++k)
            c[k] *= a[k];
    } else if (op.name == "gamma") {
        if (!arity(op, 1)) return false;
        for (double& v : c)
            v = std::pow(clamp01(v), 1.0 / a[0]);
    } else if (op.name == "mono") {
        if (!arity(op, 3)) return false;
        const double y = a[0] * c[0] + a[1] * c[1] + a[2] * c[2];
        c = {y, y, y};
    } else if (op.name == "map") {
        if (!arity(op, 6)) return false;
        const double y = clamp01(luma(c));
        for (int k = 0; k < 3; ++k)
            c[k] = a[k] + (a[k + 3] - a[k]) * y;
    } else if (op.name == "map3") {
        if (!arity(op, 9)) return false;
        const double y = clamp01(luma(c));
        const double t = y < 0.5 ? y * 2 : (y - 0.5) * 2;
        const int from = y < 0.5 ? 0 : 3;
        for (int k = 0; k < 3; ++k)
            c[k] = a[from + k] + (a[from + 3 + k] - a[from + k]) * t;
    } else if (op.name == "split") {
        if (!arity(op, 7)) return false;
        const double y = clamp01(luma(c));
        for (int k = 0; k < 3; ++k) {
            const double shadow = (a[k] - 0.5) * (1 - y) * a[6];
            const double highlight = (a[k + 3] - 0.5) * y * a[6];
            c[k] += shadow + highlight;
        }
    } else if (op.name == "scurve") {
        if (!arity(op, 1)) return false;
        for (double& v : c) {
            const double x = clamp01(v);
            v = x + (x * x * (3 - 2 * x) - x) * a[0];
        }
    } else if (op.name == "channelgamma") {
        if (!arity(op, 3)) return false;
        for (int k = 0; k < 3; ++k)
            c[k] = std::pow(clamp01(c[k]), 1.0 / a[k]);
    } else if (op.name == "bleach") {
        if (!arity(op, 1)) return false;
        const double y = clamp01(luma(c));
        for (double& v : c) {
            const double overlay = y < 0.5 ? 2 * y * v : 1 - 2 * (1 - y) * (1 - v);
            const double muted = y + 0.4 * (overlay - y);
            v = v + (muted - v) * a[0];
        }
    } else if (op.name == "strength") {
        if (!arity(op, 1)) return false;
        for (int k = 0; k < 3; ++k)
            c[k] = input[k] + (c[k] - input[k]) * a[0];
    } else {
        std::cerr << "lookgen: unknown op " << op.name << "\n";
        return false;
    }
    for (double& v : c)
        v = clamp01(v);
    return true;
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

bool parseOps(const std::string& text, std::vector<Op>& ops) {
    std::stringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ';')) {
        part = trim(part);
        if (part.empty()) continue;
        std::istringstream words(part);
        Op op;
        words >> op.name;
        double v;
        while (words >> v)
            op.args.push_back(v);
        if (!words.eof()) {
            std::cerr << "lookgen: bad number in \"" << part << "\"\n";
            return false;
        }
        ops.push_back(op);
    }
    return true;
}

void appendChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    const auto put32 = [&](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(static_cast<std::uint8_t>(v >> s));
    };
    put32(static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

bool writePng(const std::filesystem::path& path, const std::vector<std::uint8_t>& rgb, int w, int h) {
    // Rows filtered with "Up" (the tables change slowly from row to row), deflated at level 9.
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(h) * (w * 3 + 1));
    for (int y = 0; y < h; ++y) {
        raw.push_back(2);
        for (int x = 0; x < w * 3; ++x) {
            const std::uint8_t v = rgb[static_cast<std::size_t>(y) * w * 3 + x];
            const std::uint8_t above = y ? rgb[static_cast<std::size_t>(y - 1) * w * 3 + x] : 0;
            raw.push_back(static_cast<std::uint8_t>(v - above));
        }
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(size);
    if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return false;
    packed.resize(size);

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    for (std::uint32_t v : {static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)})
        for (int s = 24; s >= 0; s -= 8)
            header.push_back(static_cast<std::uint8_t>(v >> s));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, no interlace
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", {});
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(file);
}

bool writeTable(const std::filesystem::path& path, const std::vector<Op>& ops) {
    std::vector<std::uint8_t> rgb(512 * 512 * 3);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const Colour input = {(x % 64) / 63.0, (y % 64) / 63.0, (8 * (y / 64) + x / 64) / 63.0};
            Colour c = input;
            for (const auto& op : ops)
                if (!apply(op, input, c)) return false;
            for (int k = 0; k < 3; ++k)
                rgb[(static_cast<std::size_t>(y) * 512 + x) * 3 + k] =
                    static_cast<std::uint8_t>(std::lround(clamp01(c[k]) * 255));
        }
    return writePng(path, rgb, 512, 512);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: lookgen RECIPES OUTPUT_ROOT\n";
        return 2;
    }
    std::ifstream recipes(argv[1]);
    if (!recipes) {
        std::cerr << "lookgen: cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::filesystem::path root = argv[2];
    int written = 0, lineNumber = 0;
    for (std::string line; std::getline(recipes, line);) {
        ++lineNumber;
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        const auto colon = line.find(':');
        const std::string target = trim(line.substr(0, colon));
        std::vector<Op> ops;
        if (colon == std::string::npos || target.empty() || target.find("..") != std::string::npos ||
            target[0] == '/' || !parseOps(line.substr(colon + 1), ops)) {
            std::cerr << "lookgen: line " << lineNumber << " is not a recipe\n";
            return 1;
        }
        if (!writeTable(root / target, ops)) {
            std::cerr << "lookgen: line " << lineNumber << ": cannot write " << target << "\n";
            return 1;
        }
        ++written;
    }
    std::cout << "lookgen: wrote " << written << " tables under " << root.string() << "\n";
    return 0;
}
