// clutterscenes — cluttered single-subject photos for the subject-mask table, each with its exact
// reference matte.
//
//   clutterscenes <output folder>
//
// Writes <name>.jpg (400 × 300) and <name>.matte.png (the subject's coverage, white on black) for
// every scene below. Scenes are drawn at twice the size and reduced, so edges are antialiased and
// the matte is the subject's true coverage. Each scene has one subject of its own colour among
// many competing things: textured walls and floors, shelves, furniture, boxes, tools, toys, with
// shading, soft shadows, sensor noise and JPEG. Fixed seeds: the same program gives the same files.

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kScale = 2;
constexpr int kWidth = 400 * kScale, kHeight = 300 * kScale;

using Colour = cv::Vec3f; // BGR, 0..1

Colour rgb(int r, int g, int b) {
    return Colour(b / 255.f, g / 255.f, r / 255.f);
}

// Smooth value noise in 0..1 at the canvas size: octaves of random grids, bicubically enlarged.
cv::Mat valueNoise(cv::RNG& rng, double cell, int octaves = 3) {
    cv::Mat sum = cv::Mat::zeros(kHeight, kWidth, CV_32F);
    double weight = 0, amp = 1;
    for (int o = 0; o < octaves; ++o, cell /= 2, amp /= 2) {
        const int gw = std::max(2, int(kWidth / cell) + 2), gh = std::max(2, int(kHeight / cell) + 2);
        cv::Mat grid(gh, gw, CV_32F);
        rng.fill(grid, cv::RNG::UNIFORM, 0.f, 1.f);
        cv::Mat big;
        cv::resize(grid, big, cv::Size(kWidth, kHeight), 0, 0, cv::INTER_CUBIC);
        sum += amp * big;
        weight += amp;
    }
    sum /= weight;
    return sum;
}

struct Scene {
    cv::Mat image = cv::Mat(kHeight, kWidth, CV_32FC3, cv::Scalar::all(0));
    cv::Mat subject = cv::Mat::zeros(kHeight, kWidth, CV_32F); // coverage 0..1
    cv::RNG rng;
    explicit Scene(std::uint64_t seed) : rng(seed) {}

    // Paints `colour` through the 8-bit `shape` (its own antialiased coverage), shaded as a rounded
    // body lit from the upper left (`roundness` 0: flat), with `texture` (0..1 noise, may be empty)
    // of strength `grain`. With `isSubject` the shape joins the subject; otherwise it covers it.
    void paint(const cv::Mat& shape, Colour colour, double roundness = 0.5, const cv::Mat& texture = {},
               double grain = 0, bool isSubject = false, double gloss = 0) {
        cv::Mat inside = shape > 127, dist;
        if (cv::countNonZero(inside) == 0) return;
        cv::distanceTransform(inside, dist, cv::DIST_L2, 3);
        double maxDist = 0;
        cv::minMaxLoc(dist, nullptr, &maxDist);
        const cv::Rect box = cv::boundingRect(inside);
        for (int y = box.y; y < box.y + box.height; ++y) {
            const uchar* s = shape.ptr<uchar>(y);
            const float* d = dist.ptr<float>(y);
            cv::Vec3f* p = image.ptr<cv::Vec3f>(y);
            float* m = subject.ptr<float>(y);
            for (int x = box.x; x < box.x + box.width; ++x) {
                if (!s[x]) continue;
                const double a = s[x] / 255.0;
                const double t = std::sqrt(std::min(1.0, d[x] / std::max(1.0, maxDist)));
                const double u = (x - box.x) / double(std::max(1, box.width)) - 0.5,
                             v = (y - box.y) / double(std::max(1, box.height)) - 0.5;
                double shade = (1 - roundness) + roundness * (0.45 + 0.55 * t) - 0.35 * roundness * (u + v);
                if (!texture.empty()) shade *= 1 + grain * (texture.at<float>(y, x) - 0.5) * 2;
                cv::Vec3f c = colour * float(std::max(0.0, shade));
                if (gloss > 0) {
                    const double h = std::exp(-((u + 0.2) * (u + 0.2) + (v + 0.25) * (v + 0.25)) / 0.02);
                    c += cv::Vec3f::all(float(gloss * h * t));
                }
                p[x] = p[x] * float(1 - a) + c * float(a);
                m[x] = isSubject ? float(m[x] + (1 - m[x]) * a) : float(m[x] * (1 - a));
            }
        }
    }

    // Darkens what lies under `shape` moved by (dx, dy) and blurred by `blur`: a soft shadow.
    void shadow(const cv::Mat& shape, int dx, int dy, double blur, double strength) {
        cv::Mat moved = cv::Mat::zeros(shape.size(), CV_8U);
        const cv::Mat shift = (cv::Mat_<double>(2, 3) << 1, 0, dx, 0, 1, dy);
        cv::warpAffine(shape, moved, shift, shape.size());
        cv::Mat soft;
        moved.convertTo(soft, CV_32F, 1 / 255.0);
        cv::GaussianBlur(soft, soft, cv::Size(0, 0), blur);
        for (int y = 0; y < kHeight; ++y) {
            cv::Vec3f* p = image.ptr<cv::Vec3f>(y);
            const float* s = soft.ptr<float>(y);
            for (int x = 0; x < kWidth; ++x)
                p[x] *= float(1 - strength * s[x]);
        }
    }

    // A textured ground over the rows [y0, y1): colour, noise grain and a light falloff.
    void ground(int y0, int y1, Colour colour, double cell, double grain, double falloff = 0.2) {
        cv::Mat noise = valueNoise(rng, cell, 4);
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const double lx = std::abs(x - kWidth / 2.0) / kWidth;
                const double shade = (1 - falloff * lx * 2) * (1 + grain * (noise.at<float>(y, x) - 0.5) * 2);
                image.at<cv::Vec3f>(y, x) = colour * float(shade);
            }
    }

    bool write(const std::string& dir, const std::string& name) {
        cv::RNG sensor(0x5e45);
        cv::Mat noise(image.size(), CV_32FC3);
        sensor.fill(noise, cv::RNG::NORMAL, 0, 0.012);
        cv::Mat img = image + noise, small, matte;
        cv::resize(img, small, cv::Size(), 1.0 / kScale, 1.0 / kScale, cv::INTER_AREA);
        cv::resize(subject, matte, cv::Size(), 1.0 / kScale, 1.0 / kScale, cv::INTER_AREA);
        small.convertTo(small, CV_8UC3, 255);
        matte.convertTo(matte, CV_8U, 255);
        const bool ok = cv::imwrite(dir + "/" + name + ".jpg", small, {cv::IMWRITE_JPEG_QUALITY, 85}) &&
                        cv::imwrite(dir + "/" + name + ".matte.png", matte, {cv::IMWRITE_PNG_COMPRESSION, 9});
        if (!ok) std::fprintf(stderr, "clutterscenes: cannot write %s\n", name.c_str());
        return ok;
    }
};

// Antialiased shapes at canvas size (8-bit coverage).
cv::Mat blank() {
    return cv::Mat::zeros(kHeight, kWidth, CV_8U);
}
cv::Mat poly(const std::vector<cv::Point>& points) {
    cv::Mat m = blank();
    cv::fillPoly(m, std::vector<std::vector<cv::Point>>{points}, cv::Scalar(255), cv::LINE_AA);
    return m;
}
cv::Mat rect(int x, int y, int w, int h) {
    return poly({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}
cv::Mat ellipse(cv::Point c, cv::Size axes, double angle = 0) {
    cv::Mat m = blank();
    cv::ellipse(m, c, axes, angle, 0, 360, cv::Scalar(255), cv::FILLED, cv::LINE_AA);
    return m;
}
cv::Mat line(cv::Point a, cv::Point b, int thickness) {
    cv::Mat m = blank();
    cv::line(m, a, b, cv::Scalar(255), thickness, cv::LINE_AA);
    return m;
}
cv::Mat ring(cv::Point c, int radius, int thickness) {
    cv::Mat m = blank();
    cv::circle(m, c, radius, cv::Scalar(255), thickness, cv::LINE_AA);
    return m;
}

Colour randomColour(cv::RNG& rng, double lo = 0.25, double hi = 0.85) {
    return Colour(float(rng.uniform(lo, hi)), float(rng.uniform(lo, hi)), float(rng.uniform(lo, hi)));
}

// A box seen from the front a little above: a front face and a lighter top.
void box(Scene& s, int x, int y, int w, int h, Colour c, const cv::Mat& tex = {}, double grain = 0) {
    const int top = std::max(4, h / 6);
    s.paint(rect(x, y + top, w, h - top), c, 0.15, tex, grain);
    s.paint(poly({{x, y + top}, {x + top, y}, {x + w + top / 2, y}, {x + w, y + top}}), c * 1.2f, 0.0);
}

// Shelves across the wall between x0 and x1, each row filled with boxes, jars and books.
void shelves(Scene& s, int x0, int x1, const std::vector<int>& rows, int depth, const cv::Mat& tex) {
    for (int row : rows) {
        int x = x0 + 4;
        while (x < x1 - 30) {
            const int kind = s.rng.uniform(0, 3), w = s.rng.uniform(18, 60), h = s.rng.uniform(24, depth);
            const Colour c = randomColour(s.rng);
            if (kind == 0)
                box(s, x, row - h, w, h, c, tex, 0.25);
            else if (kind == 1)
                s.paint(rect(x, row - h, w / 2 + 6, h), c, 0.3, tex, 0.1);
            else
                s.paint(ellipse({x + w / 2, row - h / 2}, {w / 2, h / 2}), c, 0.7);
            x += w + s.rng.uniform(2, 14);
        }
        s.shadow(rect(x0, row, x1 - x0, 10), 0, 4, 6, 0.4);
        s.paint(rect(x0, row, x1 - x0, 12), rgb(120, 92, 64), 0.2, tex, 0.3);
    }
}

// Scattered clutter over a region: small shaded objects of random colours and kinds.
void scatter(Scene& s, cv::Rect area, int count, int minSize, int maxSize, const cv::Mat& tex) {
    for (int i = 0; i < count; ++i) {
        const int size = s.rng.uniform(minSize, maxSize);
        const cv::Point c(s.rng.uniform(area.x, area.x + area.width),
                          s.rng.uniform(area.y, area.y + area.height));
        const Colour col = randomColour(s.rng);
        cv::Mat shape;
        switch (s.rng.uniform(0, 4)) {
        case 0:
            shape = ellipse(c, {size / 2, size / 2});
            break;
        case 1:
            shape = rect(c.x - size / 2, c.y - size / 3, size, size * 2 / 3);
            break;
        case 2:
            shape = line(c, c + cv::Point(s.rng.uniform(-size, size), s.rng.uniform(-size, size)), 5);
            break;
        default:
            shape = poly({c + cv::Point(0, -size / 2), c + cv::Point(size / 2, size / 2),
                          c + cv::Point(-size / 2, size / 2)});
        }
        s.shadow(shape, 4, 5, 4, 0.35);
        s.paint(shape, col, 0.5, tex, 0.15);
    }
}

// A red motorcycle parked in a garage: pegboard wall with tools, shelves of boxes, a bench on
// the left, a bicycle on the right, a stained concrete floor.
void motorcycleGarage(const std::string& dir) {
    Scene s(101);
    const cv::Mat tex = valueNoise(s.rng, 20);
    s.ground(0, 390, rgb(150, 146, 132), 60, 0.12);
    for (int y = 20; y < 380; y += 16) // pegboard holes
        for (int x = 10; x < kWidth; x += 16)
            s.paint(ellipse({x, y}, {2, 2}), rgb(90, 86, 78), 0);
    s.ground(390, kHeight, rgb(128, 128, 124), 30, 0.25);
    shelves(s, 420, 790, {110, 230}, 80, tex);
    for (int i = 0; i < 7; ++i) { // hanging tools
        const int x = 40 + i * 48, y = 40 + (i % 2) * 20;
        s.shadow(line({x, y}, {x + 8, y + 90}, 7), 5, 6, 4, 0.4);
        s.paint(line({x, y}, {x + 8, y + 90}, 7), i % 3 ? rgb(60, 60, 66) : rgb(40, 110, 170), 0.4);
        s.paint(ellipse({x, y + 6}, {12, 8}), randomColour(s.rng), 0.5);
    }
    // Workbench with things on it.
    s.paint(rect(0, 300, 230, 16), rgb(140, 100, 60), 0.2, tex, 0.3);
    s.paint(rect(10, 316, 14, 180), rgb(100, 76, 50), 0.3);
    s.paint(rect(200, 316, 14, 180), rgb(100, 76, 50), 0.3);
    box(s, 20, 240, 70, 60, rgb(170, 130, 80), tex, 0.3);
    box(s, 110, 262, 50, 38, rgb(60, 120, 190), tex, 0.2);
    s.paint(ellipse({185, 285}, {18, 15}), rgb(220, 200, 40), 0.7);
    // A bicycle on the right: thin blue frame and two rings.
    for (cv::Point c : {cv::Point(640, 500), cv::Point(760, 500)})
        s.paint(ring(c, 55, 6), rgb(30, 30, 30), 0.2);
    for (auto [a, b] : std::vector<std::pair<cv::Point, cv::Point>>{{{640, 500}, {690, 420}},
                                                                    {{690, 420}, {760, 500}},
                                                                    {{690, 420}, {745, 420}},
                                                                    {{745, 420}, {760, 500}},
                                                                    {{690, 500}, {690, 420}},
                                                                    {{640, 500}, {690, 500}}})
        s.paint(line(a, b, 6), rgb(50, 90, 200), 0.3);
    scatter(s, cv::Rect(0, 500, 800, 90), 8, 14, 34, tex);      // cans and rags on the floor
    s.paint(ellipse({520, 560}, {60, 14}), rgb(70, 68, 64), 0); // an oil stain

    // The motorcycle: two black tyres with grey hubs, red tank and fairing, black seat, chrome pipe.
    const cv::Point rear(250, 500), front(480, 500);
    cv::Mat body = poly({{240, 440}, {300, 380}, {360, 360}, {420, 362}, {470, 400}, {440, 460}, {300, 470}});
    cv::Mat all = body.clone();
    for (cv::Point c : {rear, front})
        all |= ellipse(c, {62, 62});
    s.shadow(all, 10, 18, 12, 0.5);
    for (cv::Point c : {rear, front}) {
        s.paint(ellipse(c, {62, 62}), rgb(28, 28, 30), 0.5, tex, 0.1, true);
        s.paint(ellipse(c, {38, 38}), rgb(150, 150, 156), 0.6, {}, 0, true, 0.2);
        s.paint(ellipse(c, {12, 12}), rgb(70, 70, 74), 0.4, {}, 0, true);
    }
    s.paint(line(front, {450, 370}, 12), rgb(170, 170, 176), 0.5, {}, 0, true); // fork
    s.paint(body, rgb(200, 24, 28), 0.7, {}, 0, true, 0.5);
    s.paint(poly({{420, 362}, {470, 330}, {500, 335}, {480, 400}, {470, 400}}), rgb(210, 30, 30), 0.6, {}, 0,
            true, 0.4); // fairing
    s.paint(poly({{220, 395}, {300, 372}, {330, 392}, {230, 412}}), rgb(25, 25, 25), 0.4, {}, 0,
            true);                                                                        // seat
    s.paint(line({480, 332}, {520, 320}, 8), rgb(40, 40, 40), 0.3, {}, 0, true);          // handlebar
    s.paint(line({300, 470}, {200, 470}, 14), rgb(190, 190, 196), 0.6, {}, 0, true, 0.4); // exhaust
    s.write(dir, "motorcycle_garage");
}

// A golden dog standing on a patterned rug in a living room: sofa with cushions behind, a lamp,
// a bookcase, toys on the rug.
void dogLivingRoom(const std::string& dir) {
    Scene s(202);
    const cv::Mat tex = valueNoise(s.rng, 14);
    s.ground(0, 360, rgb(200, 205, 190), 80, 0.1);
    for (int x = 0; x < kWidth; x += 40)
        s.paint(rect(x, 0, 14, 360), rgb(185, 195, 178), 0); // wallpaper
    s.ground(360, kHeight, rgb(110, 80, 60), 25, 0.2);
    // Rug: a red and blue pattern.
    s.paint(poly({{60, 440}, {740, 440}, {800, 600}, {0, 600}}), rgb(150, 40, 50), 0.1, tex, 0.2);
    for (int i = 0; i < 14; ++i)
        s.paint(poly({{60 + i * 50, 470}, {85 + i * 50, 450}, {110 + i * 50, 470}, {85 + i * 50, 490}}),
                rgb(40, 60, 130), 0);
    // Sofa behind.
    s.shadow(rect(80, 250, 640, 170), 0, 10, 12, 0.4);
    s.paint(rect(80, 280, 640, 140), rgb(80, 110, 90), 0.3, tex, 0.2);
    s.paint(rect(80, 230, 70, 190), rgb(70, 100, 80), 0.4, tex, 0.2);
    s.paint(rect(650, 230, 70, 190), rgb(70, 100, 80), 0.4, tex, 0.2);
    for (int i = 0; i < 4; ++i)
        s.paint(ellipse({200 + i * 130, 300}, {55, 40}, s.rng.uniform(-15, 15)),
                randomColour(s.rng, 0.3, 0.9), 0.7, tex, 0.2);
    // Bookcase on the right edge, lamp on the left.
    s.paint(rect(730, 40, 70, 320), rgb(120, 90, 60), 0.2, tex, 0.3);
    for (int y = 60; y < 340; y += 50)
        for (int x = 736; x < 795; x += 10)
            s.paint(rect(x, y, 8, 40), randomColour(s.rng), 0.2);
    s.paint(rect(40, 100, 8, 180), rgb(60, 60, 60), 0.2);
    s.paint(poly({{10, 100}, {80, 100}, {64, 40}, {26, 40}}), rgb(240, 230, 200), 0.4);
    scatter(s, cv::Rect(20, 480, 760, 100), 7, 16, 36, tex);

    // The dog: body, head, snout, ears, legs, tail in golden brown.
    const Colour fur = rgb(205, 140, 50);
    cv::Mat body = ellipse({400, 430}, {130, 55});
    cv::Mat legs =
        rect(300, 440, 26, 110) | rect(345, 450, 26, 100) | rect(450, 450, 26, 100) | rect(495, 440, 26, 110);
    cv::Mat head = ellipse({545, 345}, {52, 46});
    cv::Mat neck = poly({{480, 400}, {520, 350}, {565, 370}, {520, 440}});
    cv::Mat snout = ellipse({595, 365}, {30, 20});
    cv::Mat tail = line({275, 410}, {220, 350}, 16);
    s.shadow(body | legs | head | neck | tail, 6, 40, 14, 0.45);
    s.paint(tail, fur * 0.9f, 0.5, tex, 0.2, true);
    s.paint(legs, fur * 0.85f, 0.5, tex, 0.2, true);
    s.paint(body, fur, 0.7, tex, 0.25, true);
    s.paint(neck, fur, 0.6, tex, 0.2, true);
    s.paint(head, fur * 1.05f, 0.7, tex, 0.2, true);
    s.paint(snout, rgb(225, 175, 95), 0.6, {}, 0, true);
    s.paint(ellipse({620, 360}, {8, 6}), rgb(30, 20, 15), 0.3, {}, 0, true);
    s.paint(ellipse({510, 345}, {16, 32}, 20), rgb(150, 90, 30), 0.5, {}, 0, true); // ear
    s.paint(ellipse({560, 330}, {5, 5}), rgb(20, 15, 10), 0.2, {}, 0, true);        // eye
    s.write(dir, "dog_livingroom");
}

// A big yellow kettle on a kitchen counter: tiled backsplash, jars, bottles, a knife block, a
// chopping board and fruit around it.
void kettleKitchen(const std::string& dir) {
    Scene s(303);
    const cv::Mat tex = valueNoise(s.rng, 10);
    s.ground(0, 380, rgb(220, 220, 215), 50, 0.05);
    for (int y = 0; y < 380; y += 40) // tiles
        for (int x = (y / 40) % 2 * 20; x < kWidth; x += 40)
            s.paint(rect(x + 2, y + 2, 36, 36), rgb(170, 200, 205), 0.3);
    s.paint(rect(0, 60, kWidth, 40), rgb(120, 90, 70), 0.2, tex, 0.3); // a wall shelf
    for (int x = 10; x < kWidth - 40; x += s.rng.uniform(44, 70)) {
        const int h = s.rng.uniform(30, 58);
        s.paint(rect(x, 60 - h, 34, h), randomColour(s.rng), 0.6);
    }
    s.ground(380, kHeight, rgb(70, 70, 76), 20, 0.35); // dark stone counter
    // Jars and bottles along the back of the counter.
    int x = 10;
    while (x < kWidth - 40) {
        if (x > 250 && x < 520) {
            x = 530;
            continue;
        }
        const int w = s.rng.uniform(40, 80), h = s.rng.uniform(80, 200);
        const Colour c = randomColour(s.rng, 0.2, 0.9);
        cv::Mat jar =
            s.rng.uniform(0, 2) ? rect(x, 400 - h, w, h) : ellipse({x + w / 2, 400 - h / 2}, {w / 2, h / 2});
        s.shadow(jar, 8, 4, 6, 0.35);
        s.paint(jar, c, 0.7, tex, 0.1, false, 0.3);
        s.paint(rect(x + w / 4, 400 - h - 14, w / 2, 16), c * 0.6f, 0.3); // lid
        x += w + s.rng.uniform(6, 20);
    }
    s.paint(poly({{20, 520}, {240, 500}, {250, 560}, {30, 580}}), rgb(190, 150, 100), 0.2, tex, 0.4); // board
    scatter(s, cv::Rect(30, 430, 740, 150), 9, 20, 44, tex); // fruit and utensils

    // The kettle: round body, spout, handle, lid knob, all glossy yellow; a black handle grip.
    cv::Mat body = ellipse({400, 420}, {120, 105});
    cv::Mat base = rect(300, 420, 200, 92);
    cv::Mat spout = poly({{505, 430}, {590, 330}, {610, 340}, {520, 470}});
    cv::Mat handle = ring({400, 300}, 95, 18) & rect(280, 180, 240, 130);
    s.shadow(body | base | spout, 14, 14, 12, 0.5);
    s.paint(handle, rgb(30, 30, 30), 0.5, {}, 0, true);
    s.paint(spout, rgb(235, 190, 20), 0.6, {}, 0, true, 0.3);
    s.paint(body | base, rgb(240, 195, 20), 0.8, {}, 0, true, 0.6);
    s.paint(ellipse({400, 318}, {24, 12}), rgb(30, 30, 30), 0.5, {}, 0, true);
    s.write(dir, "kettle_kitchen");
}

// A blue toy robot among scattered blocks and balls on a patterned play mat.
void robotPlayroom(const std::string& dir) {
    Scene s(404);
    const cv::Mat tex = valueNoise(s.rng, 16);
    s.ground(0, 250, rgb(230, 210, 170), 60, 0.1);
    for (int x = 0; x < kWidth; x += 60)
        s.paint(rect(x, 0, 30, 250), rgb(215, 190, 150), 0); // striped wall
    shelves(s, 0, 260, {110, 230}, 70, tex);
    shelves(s, 560, 800, {120, 235}, 70, tex);
    s.ground(250, kHeight, rgb(200, 200, 190), 40, 0.1);
    for (int y = 250; y < kHeight; y += 60) // play-mat squares
        for (int x = ((y - 250) / 60) % 2 * 60; x < kWidth; x += 120)
            s.paint(rect(x, y, 60, 60), randomColour(s.rng, 0.5, 0.95), 0.0, tex, 0.1);
    for (int i = 0; i < 16; ++i) { // blocks
        const int bx = s.rng.uniform(0, 760), by = s.rng.uniform(280, 570), w = s.rng.uniform(24, 50);
        if (bx > 260 && bx < 540 && by < 560) continue;
        s.shadow(rect(bx, by, w, w), 6, 6, 4, 0.4);
        box(s, bx, by, w, w, randomColour(s.rng, 0.3, 0.95));
    }
    scatter(s, cv::Rect(0, 300, 800, 280), 10, 20, 40, tex);

    // The robot: square head with antenna, box body, arms, legs; blue with grey parts and lights.
    const Colour blue = rgb(30, 90, 220), grey = rgb(160, 165, 175);
    cv::Mat head = rect(340, 170, 120, 95);
    cv::Mat bodyShape = rect(320, 275, 160, 150);
    cv::Mat arms = rect(278, 285, 36, 120) | rect(486, 285, 36, 120);
    cv::Mat legs = rect(345, 430, 42, 110) | rect(413, 430, 42, 110);
    cv::Mat antenna = line({400, 170}, {400, 130}, 6) | ellipse({400, 126}, {9, 9});
    s.shadow(head | bodyShape | arms | legs, 18, 12, 10, 0.45);
    s.paint(antenna, grey, 0.5, {}, 0, true);
    s.paint(legs, grey, 0.4, {}, 0, true, 0.2);
    s.paint(arms, grey, 0.4, {}, 0, true, 0.2);
    s.paint(rect(380, 262, 40, 16), grey * 0.7f, 0.3, {}, 0, true); // neck
    s.paint(bodyShape, blue, 0.5, {}, 0, true, 0.4);
    s.paint(head, blue, 0.5, {}, 0, true, 0.4);
    for (int i = 0; i < 3; ++i)
        s.paint(ellipse({360 + i * 40, 330}, {10, 10}), randomColour(s.rng, 0.6, 1), 0.3, {}, 0, true);
    s.paint(ellipse({375, 210}, {14, 14}), rgb(250, 240, 120), 0.3, {}, 0, true);
    s.paint(ellipse({425, 210}, {14, 14}), rgb(250, 240, 120), 0.3, {}, 0, true);
    s.write(dir, "robot_playroom");
}

// A potted plant beside an armchair and a side table with a lamp, pictures on a papered wall,
// wooden floor with a rug.
void plantLounge(const std::string& dir) {
    Scene s(505);
    const cv::Mat tex = valueNoise(s.rng, 12);
    s.ground(0, 400, rgb(215, 200, 175), 60, 0.08);
    for (int x = 0; x < kWidth; x += 24)
        s.paint(line({x, 0}, {x, 400}, 3), rgb(190, 170, 145), 0); // paper
    for (int i = 0; i < 4; ++i) {                                  // picture frames
        const int fx = 40 + i * 200 + s.rng.uniform(-20, 20), fy = 50 + s.rng.uniform(0, 60);
        s.shadow(rect(fx, fy, 110, 80), 6, 6, 5, 0.35);
        s.paint(rect(fx, fy, 110, 80), rgb(60, 45, 30), 0.1);
        s.paint(rect(fx + 8, fy + 8, 94, 64), randomColour(s.rng, 0.3, 0.9), 0.1, tex, 0.5);
    }
    s.ground(400, kHeight, rgb(150, 105, 65), 20, 0.25);
    for (int y = 410; y < kHeight; y += 30)
        s.paint(line({0, y}, {kWidth, y}, 2), rgb(110, 75, 45), 0);            // planks
    s.paint(ellipse({400, 540}, {330, 50}), rgb(90, 100, 150), 0.2, tex, 0.3); // rug
    // Armchair left, side table and lamp right, a basket.
    s.shadow(rect(20, 260, 230, 250), 12, 10, 12, 0.4);
    s.paint(rect(20, 330, 230, 170), rgb(150, 60, 60), 0.4, tex, 0.2);
    s.paint(rect(40, 240, 190, 110), rgb(160, 70, 66), 0.5, tex, 0.2);
    s.paint(rect(10, 320, 40, 120), rgb(140, 55, 55), 0.5, tex, 0.2);
    s.paint(rect(220, 320, 40, 120), rgb(140, 55, 55), 0.5, tex, 0.2);
    s.paint(rect(590, 330, 170, 18), rgb(100, 70, 45), 0.2, tex, 0.3);
    s.paint(rect(600, 348, 12, 150), rgb(90, 62, 40), 0.3);
    s.paint(rect(738, 348, 12, 150), rgb(90, 62, 40), 0.3);
    s.paint(rect(670, 230, 10, 100), rgb(200, 190, 170), 0.3);
    s.paint(poly({{630, 230}, {720, 230}, {700, 160}, {650, 160}}), rgb(245, 235, 200), 0.4);
    s.paint(rect(615, 300, 40, 30), randomColour(s.rng), 0.4);
    scatter(s, cv::Rect(280, 480, 500, 80), 6, 20, 40, tex);

    // The plant: a terracotta pot and a crown of long leaves.
    cv::Mat pot = poly({{350, 420}, {450, 420}, {435, 530}, {365, 530}});
    cv::Mat rim = rect(340, 405, 120, 22);
    cv::Mat leaves = blank();
    for (int i = 0; i < 13; ++i) {
        const double a = -2.8 + i * 0.2 + s.rng.uniform(-0.05, 0.05);
        const int len = s.rng.uniform(110, 190);
        const cv::Point tip(400 + int(len * std::cos(a) * 0.9), 405 + int(len * std::sin(a)));
        leaves |= ellipse((cv::Point(400, 405) + tip) / 2, {len / 2, 14},
                          std::atan2(tip.y - 405, tip.x - 400) * 180 / CV_PI);
    }
    s.shadow(pot | rim | leaves, 16, 10, 10, 0.45);
    s.paint(leaves, rgb(40, 150, 50), 0.7, tex, 0.3, true, 0.2);
    s.paint(pot, rgb(195, 95, 55), 0.6, tex, 0.15, true, 0.3);
    s.paint(rim, rgb(205, 105, 62), 0.4, {}, 0, true);
    s.write(dir, "plant_lounge");
}

// A green tractor in a farmyard: hay bales, a fence, a barn wall, crates and a wheelbarrow.
void tractorFarmyard(const std::string& dir) {
    Scene s(606);
    const cv::Mat tex = valueNoise(s.rng, 18);
    s.ground(0, 340, rgb(150, 60, 45), 30, 0.2); // barn wall
    for (int x = 0; x < kWidth; x += 36)
        s.paint(line({x, 0}, {x, 340}, 3), rgb(100, 40, 30), 0);
    s.paint(rect(540, 60, 180, 280), rgb(70, 45, 35), 0.2, tex, 0.3); // barn door
    s.paint(line({540, 60}, {720, 340}, 10), rgb(220, 210, 190), 0.2);
    s.paint(line({720, 60}, {540, 340}, 10), rgb(220, 210, 190), 0.2);
    s.ground(340, kHeight, rgb(150, 130, 90), 25, 0.35); // dirt
    for (int i = 0; i < 5; ++i) {                        // hay bales
        const int hx = 20 + i * 85 + (i > 1 ? 420 : 0), hy = 300 + (i % 2) * 30;
        if (hx > 780) break;
        s.shadow(rect(hx, hy, 80, 60), 6, 8, 6, 0.4);
        box(s, hx, hy, 80, 60, rgb(215, 185, 100), tex, 0.5);
    }
    for (int x = 0; x < kWidth; x += 70)
        s.paint(rect(x, 380, 10, 70), rgb(170, 150, 120), 0.3, tex, 0.3); // fence
    s.paint(rect(0, 395, kWidth, 8), rgb(170, 150, 120), 0.2);
    s.paint(rect(0, 425, kWidth, 8), rgb(170, 150, 120), 0.2);
    scatter(s, cv::Rect(0, 470, 800, 120), 9, 18, 40, tex); // buckets, stones, crates
    box(s, 640, 440, 90, 70, rgb(130, 100, 70), tex, 0.4);

    // The tractor: green body and cab, big black rear wheel with yellow hub, small front wheel.
    const Colour green = rgb(40, 150, 60);
    cv::Mat hood = poly({{360, 380}, {540, 380}, {560, 470}, {360, 470}});
    cv::Mat cab = rect(220, 240, 150, 150) | rect(210, 380, 170, 90);
    cv::Mat rearW = ellipse({290, 480}, {88, 88}), frontW = ellipse({520, 505}, {52, 52});
    cv::Mat exhaust = rect(480, 300, 12, 82);
    s.shadow(hood | cab | rearW | frontW, 12, 14, 12, 0.5);
    s.paint(exhaust, rgb(50, 50, 50), 0.4, {}, 0, true);
    s.paint(cab, green, 0.4, {}, 0, true, 0.3);
    s.paint(rect(240, 258, 110, 70), rgb(140, 170, 180), 0.2, {}, 0, true, 0.3); // cab window
    s.paint(hood, green * 1.05f, 0.5, {}, 0, true, 0.4);
    for (auto [w, c, r] :
         {std::tuple{rearW, cv::Point(290, 480), 40}, std::tuple{frontW, cv::Point(520, 505), 22}}) {
        s.paint(w, rgb(30, 30, 28), 0.5, tex, 0.15, true);
        s.paint(ellipse(c, {r, r}), rgb(235, 200, 30), 0.5, {}, 0, true);
    }
    s.write(dir, "tractor_farmyard");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: clutterscenes <output folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::vector<std::function<void(const std::string&)>> scenes = {
        motorcycleGarage, dogLivingRoom, kettleKitchen, robotPlayroom, plantLounge, tractorFarmyard};
    for (const auto& scene : scenes)
        scene(dir);
    return 0;
}
