// The collage start screen's picker walked end to end over a library the test makes: the
// four sample photos, an album "Trips" of three generated photos and one cloud-only photo
// served by the test.

#include "E2eSupport.h"

#include <httplib.h>

#include <atomic>
#include <thread>
#include <tuple>

namespace e2e {

namespace {

// The numbers (pick order) shown on the visible grid cells, by file name.
void collectPickNumbers(const json& node, bool visible, std::map<std::string, std::string>& out,
                        const std::string& cell = {}) {
    const bool shown = visible && node.value("visible", true) && !node.value("hidden", false) &&
                       node.value("alpha", 1.0) > 0;
    std::string id = node.value("accessibilityIdentifier", std::string());
    std::string current = cell;
    if (id.size() > 4 && (id.ends_with(".png") || id.ends_with(".jpg")) && id.rfind("Selected", 0) != 0)
        current = id;
    const std::string text = node.value("text", std::string());
    if (shown && !current.empty() && !text.empty() && std::all_of(text.begin(), text.end(), ::isdigit))
        out[current] = text;
    if (node.contains("children"))
        for (const auto& c : node["children"])
            collectPickNumbers(c, shown, out, current);
}

std::map<std::string, std::string> pickNumbers(const fs::path& tree) {
    std::map<std::string, std::string> out;
    collectPickNumbers(json::parse(readAll(tree)), true, out);
    return out;
}

// The strip's cells in order of their x position.
std::vector<std::string> stripOrder(const fs::path& tree) {
    std::vector<std::pair<double, std::string>> cells;
    std::function<void(const json&)> walk = [&](const json& n) {
        const std::string id = n.value("accessibilityIdentifier", std::string());
        if (id.rfind("SelectedCell", 0) == 0 && n.value("visible", true) && !n.value("hidden", false) &&
            n.contains("frame"))
            cells.push_back({n["frame"].value("x", 0.0), id.substr(12)});
        if (n.contains("children"))
            for (const auto& c : n["children"])
                walk(c);
    };
    walk(json::parse(readAll(tree)));
    std::sort(cells.begin(), cells.end());
    std::vector<std::string> out;
    for (auto& c : cells)
        out.push_back(c.second);
    return out;
}

void writeFileBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

platform::graphics::ImagePtr flatPhoto(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = b;
        px[i + 1] = g;
        px[i + 2] = r;
        px[i + 3] = 255;
    }
    return platform::graphics::Image::create(w, h, std::move(px));
}

} // namespace

TEST_F(E2eTest, CollagePickerPicksReordersAndImportsACloudPhoto) {
    // The cloud photo's server, slow enough that the download reports progress.
    const auto cloudBytes =
        platform::graphics::ImageCodec::jpegData(flatPhoto(1200, 900, 40, 150, 220), 0.95);
    const std::string body(cloudBytes.begin(), cloudBytes.end());
    const fs::path lib = dir / "library";
    std::atomic<int> requests{0};
    // Requests that came once the original was already in the library: downloads nobody needed.
    std::atomic<int> afterOriginal{0};
    httplib::Server server;
    server.Get("/sky.jpg", [&](const httplib::Request&, httplib::Response& res) {
        ++requests;
        std::error_code ec;
        if (fs::exists(lib / "sky.jpg", ec)) ++afterOriginal;
        res.set_content_provider(body.size(), "image/jpeg",
                                 [&body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                     std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                     sink.write(body.data() + offset, std::min<std::size_t>(length, 8192));
                                     return true;
                                 });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    struct StopServer {
        httplib::Server& s;
        std::thread& t;
        ~StopServer() {
            s.stop();
            if (t.joinable()) t.join();
        }
    } stopServer{server, serving};
    while (!server.is_running())
        std::this_thread::yield();

    fs::create_directories(lib / "Trips");
    for (const char* name : {"astronaut.png", "chelsea.png", "coffee.png", "rocket.jpg"})
        fs::copy_file(fs::path(TINTORA_RESOURCES_DIR) / "SamplePhotos" / name, lib / name,
                      fs::copy_options::overwrite_existing);
    const std::uint8_t shades[3][3] = {{200, 80, 60}, {60, 160, 200}, {90, 200, 90}};
    for (int i = 0; i < 3; ++i)
        writeFileBytes(lib / "Trips" / ("trip" + std::to_string(i + 1) + ".jpg"),
                       platform::graphics::ImageCodec::jpegData(
                           flatPhoto(300, 200, shades[i][0], shades[i][1], shades[i][2]), 0.9));
    const std::string sidecar = R"({"url": "http://127.0.0.1:)" + std::to_string(port) +
                                R"(/sky.jpg", "width": 1200, "height": 900, "creationDate": 1500000000})";
    writeFileBytes(lib / "sky.jpg.cloud.json", std::vector<std::uint8_t>(sidecar.begin(), sidecar.end()));
    // Old dates: no "recently added" album, a fixed order.
    for (const auto& e : fs::recursive_directory_iterator(lib))
        if (e.is_regular_file())
            fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));

    auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--photo-library", lib.string(), "--script",
                     script("collage_picker.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;

    // The picker under the start screen's bar, its albums in the slide bar.
    auto first = labelsIn(dir / "picker-tree.json");
    for (const char* label : {"viewTopBar", "Recents", "Trips", "Select Photos", "astronaut.png", "sky.jpg"})
        EXPECT_TRUE(first.count(label)) << label;
    double bar[4], grid[4];
    ASSERT_TRUE(frameOf(json::parse(readAll(dir / "picker-tree.json")), "viewTopBar", bar));
    ASSERT_TRUE(frameOf(json::parse(readAll(dir / "picker-tree.json")), "slideBarView", grid));
    EXPECT_GE(grid[1], bar[1] + bar[3]);

    // Three picks numbered in pick order; the strip follows.
    EXPECT_EQ(pickNumbers(dir / "picked-tree.json"),
              (std::map<std::string, std::string>{
                  {"astronaut.png", "1"}, {"coffee.png", "2"}, {"trip2.jpg", "3"}}));
    EXPECT_EQ(stripOrder(dir / "picked-tree.json"),
              (std::vector<std::string>{"astronaut.png", "coffee.png", "trip2.jpg"}));
    // Held and dragged to the front: the numbers follow the strip.
    EXPECT_EQ(stripOrder(dir / "reordered-tree.json"),
              (std::vector<std::string>{"trip2.jpg", "astronaut.png", "coffee.png"}));
    EXPECT_EQ(pickNumbers(dir / "reordered-tree.json"),
              (std::map<std::string, std::string>{
                  {"trip2.jpg", "1"}, {"astronaut.png", "2"}, {"coffee.png", "3"}}));
    // The third one's cross removed it.
    EXPECT_EQ(stripOrder(dir / "removed-tree.json"),
              (std::vector<std::string>{"trip2.jpg", "astronaut.png"}));
    EXPECT_EQ(pickNumbers(dir / "removed-tree.json"),
              (std::map<std::string, std::string>{{"trip2.jpg", "1"}, {"astronaut.png", "2"}}));

    // The grid's thumbnail came down as a passing copy before the pick. The pick asks for the
    // strip's thumbnail and, for the collage's feed, the original at once, and one download of
    // the item runs at a time: if the thumbnail's turn comes first it is a passing copy of its
    // own (three requests), if the original's comes first the thumbnail is made from the file
    // it brought (two). Either way the original came down once and nothing was asked of the
    // server after it was in; Done found it on the device: its file in the library, the set
    // cleared.
    EXPECT_GE(requests.load(), 2);
    EXPECT_LE(requests.load(), 3);
    EXPECT_EQ(afterOriginal.load(), 0);
    // Whichever way, both thumbnails show the photo: its blue, 20 a channel off trip2's beside it.
    for (const auto& [shot, tree, cell] :
         {std::tuple{"picker-strip.png", "picked-tree.json", "sky.jpg"},
          std::tuple{"picker-cloud-picked.png", "cloud-picked-tree.json", "SelectedCellsky.jpg"}}) {
        Shot s(dir / shot);
        ASSERT_TRUE(s.img) << shot;
        double f[4];
        ASSERT_TRUE(frameOf(json::parse(readAll(dir / tree)), cell, f)) << cell;
        const std::uint8_t* bgr = s.img->pixelAt(int((f[0] + f[2] * 0.3) * 2), int((f[1] + f[3] * 0.4) * 2));
        EXPECT_NEAR(bgr[0], 220, 8) << cell;
        EXPECT_NEAR(bgr[1], 150, 8) << cell;
        EXPECT_NEAR(bgr[2], 40, 8) << cell;
    }
    EXPECT_TRUE(fs::exists(lib / "sky.jpg"));
    EXPECT_FALSE(fs::exists(lib / "sky.jpg.cloud.json"));
    EXPECT_TRUE(stripOrder(dir / "done-tree.json").empty());
    EXPECT_TRUE(pickNumbers(dir / "done-tree.json").empty());

    auto all = events();
    const json* screen = firstEvent(all, "PICKER_SCREEN");
    ASSERT_TRUE(screen);
    EXPECT_EQ(attribute(*screen, "TYPE"), "COLLAGE");

    for (const char* shot : {"picker-grid.png", "picker-strip.png", "picker-cloud-picked.png"}) {
        Shot s(dir / shot);
        ASSERT_TRUE(s.img) << shot;
    }
}

} // namespace e2e

namespace e2e {

TEST_F(E2eTest, CollagePickOfUnreadablePhotosSaysSoAndKeepsTheStripAndTheCollageAlike) {
    const fs::path lib = dir / "library";
    fs::create_directories(lib);
    fs::copy_file(fs::path(TINTORA_RESOURCES_DIR) / "SamplePhotos" / "astronaut.png", lib / "astronaut.png");
    auto jpeg = platform::graphics::ImageCodec::jpegData(flatPhoto(600, 400, 200, 60, 60), 0.9);
    jpeg.resize(jpeg.size() / 2);
    writeFileBytes(lib / "cut.jpg", jpeg);
    // A PNG whose header declares 100000 x 100000 pixels, with no picture data.
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto be32 = [&png](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            png.push_back(static_cast<std::uint8_t>(v >> s));
    };
    auto crc = [](const std::uint8_t* p, std::size_t n) {
        std::uint32_t c = 0xFFFFFFFFu;
        for (std::size_t i = 0; i < n; ++i) {
            c ^= p[i];
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return ~c;
    };
    be32(13);
    const std::size_t ihdr = png.size();
    png.insert(png.end(), {'I', 'H', 'D', 'R'});
    be32(100000);
    be32(100000);
    png.insert(png.end(), {8, 2, 0, 0, 0});
    be32(crc(png.data() + ihdr, png.size() - ihdr));
    be32(0);
    const std::size_t iend = png.size();
    png.insert(png.end(), {'I', 'E', 'N', 'D'});
    be32(crc(png.data() + iend, 4));
    writeFileBytes(lib / "huge.png", png);
    for (const auto& e : fs::directory_iterator(lib))
        fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));

    auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--photo-library", lib.string(), "--script",
                     script("collage_unreadable_photos.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;

    for (const char* tree : {"unreadable-alert-tree.json", "unreadable-second-alert-tree.json"}) {
        auto alert = labelsIn(dir / tree);
        EXPECT_TRUE(alert.count("Unsupported File!")) << tree;
        EXPECT_TRUE(
            alert.count("There is an unsupported file. You can continue without the unsupported file."))
            << tree;
        EXPECT_TRUE(alert.count("Continue") && alert.count("Cancel")) << tree;
    }

    const auto continued = dir / "unreadable-continued-tree.json";
    auto after = labelsIn(continued);
    EXPECT_FALSE(after.count("Unsupported Files!"));
    EXPECT_TRUE(after.count("(1)"));
    EXPECT_EQ(stripOrder(continued), std::vector<std::string>{"astronaut.png"});
    // The layout list is the one-photo list, previewed with the astronaut.
    EXPECT_TRUE(after.count("LayoutCell0"));
}

} // namespace e2e
