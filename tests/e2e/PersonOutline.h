#pragma once
// The hand-traced outline of the person in the astronaut sample photo, for checks of the editor's
// automatic mask on screen: mean colour saturation inside the outline against outside it.

#include "tests/e2e/E2eSupport.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace e2e {

struct OutlinePoint {
    double x, y;
};

inline std::vector<OutlinePoint> personOutline() {
    std::ifstream in(PERSON_OUTLINE_FILE);
    std::vector<OutlinePoint> points;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        OutlinePoint p{};
        if (fields >> p.x >> p.y) points.push_back(p);
    }
    return points;
}

// +distance inside the polygon, −distance outside (image pixels, to the nearest edge).
inline double signedDistanceToOutline(const std::vector<OutlinePoint>& poly, double x, double y) {
    bool inside = false;
    double nearest = 1e9;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const OutlinePoint a = poly[i], b = poly[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
        const double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
        const double t = len > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len, 0.0, 1.0) : 0.0;
        nearest = std::min(nearest, std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)));
    }
    return inside ? nearest : -nearest;
}

// Mean saturation (max − min channel) of the screenshot over the photo's pixels at least `margin`
// photo pixels inside (`inside`) or outside the outline; the photo fills `canvas` (points, scale 2).
inline double meanSaturationByOutline(const Shot& shot, const double canvas[4], int photoSide, bool inside,
                                      double margin = 10) {
    const auto poly = personOutline();
    double sum = 0;
    long n = 0;
    const int x0 = int(canvas[0] * 2), y0 = int(canvas[1] * 2), side = int(canvas[2] * 2);
    for (int y = 2; y < side - 2; y += 3)
        for (int x = 2; x < side - 2; x += 3) {
            const double d =
                signedDistanceToOutline(poly, double(x) * photoSide / side, double(y) * photoSide / side);
            if (inside ? d < margin : d > -margin) continue;
            sum += shot.saturation(x0 + x, y0 + y);
            ++n;
        }
    return n ? sum / n : -1;
}

} // namespace e2e
