/*
 * Runs two in-process HTTPS servers whose handlers note what arrives and answer as the test has
 * arranged. Construction registers the routes and starts both servers; destruction ends pending
 * waits and stops them. Handlers run on the servers' threads while the test changes modes and
 * reads results, so modes and counters are atomic and the rest of the changing state is guarded by
 * m_mutex. Picture requests are counted and recorded before an answer is chosen, so a test can
 * inspect a request that is still held or was refused. Slow answers block on a condition variable
 * until released or timed out.
 */
#pragma once
// The two servers of the server features, on 127.0.0.1 over TLS with the shared test
// certificates. Header-only.
//
// The processing server requires a client certificate signed by the test CA. "/ping"
// answers {"status": "Healthy"} (or a fault the test picks); "/predictions/colorization"
// takes the multipart upload, decodes the JPEG part "data" and answers a PNG of the same
// size whose pixels are the picture's grey levels through a fixed three-stop colour map.
//
// The text-to-image server checks the request strictly (headers, key, body) and answers
// {"artifacts": [{"base64": PNG}]} with a picture of the asked size drawn from the prompt,
// 400 {"message": "Invalid prompts detected"} for a prompt with the blocked word, and 500
// for a prompt with "fail".

#include "tests/support/LocalServer.h"
#include "tests/support/TestCertificates.h"

#include "platform/foundation/Base64.h"
#include "platform/graphics/ImageCodec.h"

#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace test_support {

class ProcessingServer {
public:
    // Unavailable503 still sends the healthy body, so only a client that looks at the status sees
    // the fault. Slow ends in the normal healthy answer once its wait is over.
    enum class Ping { Healthy, LowerCase, Unavailable503, NotJson, Slow };
    // EmptyBody and NotAnImage both answer with a success status, and NotAnImage is even labelled
    // image/png, so the client can notice them only by examining the body.
    enum class Upload { Colorize, Error500, EmptyBody, NotAnImage, Slow };
    static constexpr const char* kBlockedWord = "forbidden";
    static constexpr const char* kAPIKey = "Bearer test-key-0123";
    static constexpr const char* kTextToImagePath = "/v1/generation/stable-diffusion-512-v2-1/text-to-image";

    // The map's three stops (RGB) at grey 0, 128 and 255; levels between are interpolated.
    static std::array<std::uint8_t, 3> mapGrey(int g) {
        static const int stops[3][3] = {{20, 30, 110}, {210, 100, 40}, {250, 240, 190}};
        // The two segments have different lengths, 128 and 127 levels, hence the two divisors;
        // both stops are hit exactly at 128 and 255. Grey 64 gives lo 0 and t 0.5, so the colour
        // is {115, 65, 75}. The level must lie in 0 to 255.
        const int lo = g < 128 ? 0 : 1;
        const double t = g < 128 ? g / 128.0 : (g - 128) / 127.0;
        std::array<std::uint8_t, 3> c{};
        for (int i = 0; i < 3; ++i)
            c[std::size_t(i)] =
                std::uint8_t(std::lround(stops[lo][i] + (stops[lo + 1][i] - stops[lo][i]) * t));
        return c;
    }
    // Whether an RGB colour lies on the map (within `tolerance` of some level's colour).
    static bool onMap(int r, int g, int b, int tolerance = 6) {
        // Tries each level in turn. All three channels must match the same level, so a colour
        // whose channels each occur somewhere on the map, but at different levels, does not pass.
        for (int level = 0; level < 256; ++level) {
            auto c = mapGrey(level);
            if (std::abs(c[0] - r) <= tolerance && std::abs(c[1] - g) <= tolerance &&
                std::abs(c[2] - b) <= tolerance)
                return true;
        }
        return false;
    }

    // Without a "data" part the strings stay empty and the size 0; with a part that does not
    // decode, the strings are filled but the size stays 0.
    struct UploadRecord {
        std::size_t parts = 0;
        std::string name, fileName, contentType;
        int width = 0, height = 0;
        int maxChannelSpread = 0; // of the decoded upload: 0 for grey
    };

    ProcessingServer() {
        const auto& c = TestCertificates::shared();
        // The third argument is the CA that client certificates are verified against; passing it
        // is what makes this server demand one. The text-to-image server below leaves it out and
        // so accepts clients without a certificate.
        m_processing = std::make_unique<LocalServer>(std::make_unique<httplib::SSLServer>(
            c.serverCert.c_str(), c.serverKey.c_str(), c.caFile.c_str()));
        m_textToImage = std::make_unique<LocalServer>(
            std::make_unique<httplib::SSLServer>(c.serverCert.c_str(), c.serverKey.c_str()));
        auto& p = m_processing->server();
        p.Get("/ping", [this](const httplib::Request&, httplib::Response& res) { ping(res); });
        p.Post("/predictions/colorization",
               [this](const httplib::Request& req, httplib::Response& res) { colorize(req, res); });
        m_textToImage->server().Post(
            kTextToImagePath,
            [this](const httplib::Request& req, httplib::Response& res) { textToImage(req, res); });
        // Started only after the routes are registered, so no request can arrive before its
        // handler exists.
        m_processing->start();
        m_textToImage->start();
    }
    ~ProcessingServer() {
        // Released first, since a handler in a slow answer could otherwise sit in its wait for up
        // to 20 seconds while the servers are being stopped.
        releaseHold();
        // Stopped here and not left to member destruction: the mutex and the records are declared
        // after the servers and so are destroyed before them, while a running handler still uses
        // them.
        m_processing->stop();
        m_textToImage->stop();
    }

    // "127.0.0.1:<port>", the processing host setting.
    std::string processingHost() const { return "127.0.0.1:" + std::to_string(m_processing->port()); }
    std::string textToImageEndpoint() const { return m_textToImage->url(kTextToImagePath, "https"); }
    // "127.0.0.1:<port>", the text-to-image host setting.
    std::string textToImageHost() const { return "127.0.0.1:" + std::to_string(m_textToImage->port()); }
    std::string textToImageOrigin() const { return m_textToImage->url("", "https"); }

    std::atomic<Ping> pingMode{Ping::Healthy};
    // When set, answers every colourisation upload and well-formed text-to-image request in
    // place of the real answer (hostile servers); the request is still checked and recorded.
    void setHostileAnswer(std::function<void(httplib::Response&)> answer) {
        // An empty function brings the normal answers back. A handler copies the callback before
        // calling it, so a request already being answered may still use the old one.
        std::lock_guard lock(m_mutex);
        m_hostile = std::move(answer);
    }
    // The same for the health check.
    void setHostilePing(std::function<void(httplib::Response&)> answer) {
        std::lock_guard lock(m_mutex);
        m_hostilePing = std::move(answer);
    }
    std::atomic<Upload> uploadMode{Upload::Colorize};
    // Raised as soon as a handler starts, before any wait, so a test can watch these to learn that
    // a slow request has arrived.
    std::atomic<int> pings{0}, uploads{0}, textRequests{0};
    // Why the last text-to-image request was refused as malformed (empty when it was fine).
    std::string lastTextRequestProblem() const {
        std::lock_guard lock(m_mutex);
        return m_problem;
    }
    // Null when a header check failed, because the body is parsed only after the headers pass.
    nlohmann::json lastTextRequestBody() const {
        std::lock_guard lock(m_mutex);
        return m_lastBody;
    }
    // One entry per request in the order recorded, refused ones included.
    std::vector<nlohmann::json> textRequestBodies() const {
        std::lock_guard lock(m_mutex);
        return m_bodies;
    }
    std::vector<std::string> lastTextRequestHeaderOrder() const {
        std::lock_guard lock(m_mutex);
        return m_headerOrder;
    }
    UploadRecord lastUpload() const {
        std::lock_guard lock(m_mutex);
        return m_lastUpload;
    }
    // Real seconds spent inside the colourisation handler so far (benchmarks subtract it).
    double handlerSeconds() const {
        std::lock_guard lock(m_mutex);
        return m_handlerSeconds;
    }
    // Slow answers wait again (until releaseHold).
    void armHold() {
        // A release stays in force for later slow answers until this is called. A new server
        // starts armed.
        std::lock_guard lock(m_mutex);
        m_released = false;
    }
    // Ends the slow answers' waits.
    void releaseHold() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_cv.notify_all();
    }

    static std::string png(int width, int height,
                           const std::function<std::array<std::uint8_t, 3>(int, int)>& colour) {
        std::vector<std::uint8_t> px(std::size_t(width) * height * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The callback returns red, green, blue, while the pixel buffer is filled blue
                // first with full alpha, hence the swapped indices.
                auto c = colour(x, y);
                auto* p = &px[(std::size_t(y) * width + x) * 4];
                p[0] = c[2], p[1] = c[1], p[2] = c[0], p[3] = 255;
            }
        auto bytes = platform::graphics::ImageCodec::pngData(
            platform::graphics::Image::create(width, height, std::move(px)));
        return std::string(bytes.begin(), bytes.end());
    }

private:
    void holdUntilReleased() {
        std::unique_lock lock(m_mutex);
        // Waiting gives up the mutex, so the getters and releaseHold still work meanwhile. The 20
        // second limit keeps a test that never releases from hanging the handler for good.
        m_cv.wait_for(lock, std::chrono::seconds(20), [this] { return m_released; });
    }

    void ping(httplib::Response& res) {
        ++pings;
        // The callback is copied under the lock but run after it is dropped, so it may block or
        // call this object's locking methods without a deadlock.
        if (auto hostile = [this] {
                std::lock_guard lock(m_mutex);
                return m_hostilePing;
            }())
            return hostile(res);
        switch (pingMode.load()) {
        case Ping::Healthy:
            res.set_content(R"({"status": "Healthy"})", "application/json");
            break;
        case Ping::LowerCase:
            res.set_content(R"({"status": "healthy"})", "application/json");
            break;
        case Ping::Unavailable503:
            res.status = 503;
            res.set_content(R"({"status": "Healthy"})", "application/json");
            break;
        case Ping::NotJson:
            res.set_content("<html>up</html>", "text/html");
            break;
        case Ping::Slow:
            holdUntilReleased();
            res.set_content(R"({"status": "Healthy"})", "application/json");
            break;
        }
    }

    void colorize(const httplib::Request& req, httplib::Response& res) {
        const auto started = std::chrono::steady_clock::now();
        // Adds the elapsed time on whichever return path is taken, including time spent held in a
        // slow answer. Its destructor takes the mutex, so no lock may still be held when the
        // handler returns.
        struct Timed {
            ProcessingServer* self;
            std::chrono::steady_clock::time_point started;
            ~Timed() {
                const double s =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
                std::lock_guard lock(self->m_mutex);
                self->m_handlerSeconds += s;
            }
        } timed{this, started};
        ++uploads;
        UploadRecord record;
        record.parts = req.files.size();
        platform::graphics::ImagePtr photo;
        if (auto it = req.files.find("data"); it != req.files.end()) {
            record.name = it->second.name;
            record.fileName = it->second.filename;
            record.contentType = it->second.content_type;
            auto decoded = platform::graphics::ImageCodec::decode(
                reinterpret_cast<const std::uint8_t*>(it->second.content.data()), it->second.content.size());
            if (decoded) photo = decoded.image;
        }
        if (photo) {
            record.width = photo->pixelWidth();
            record.height = photo->pixelHeight();
            // Every seventh row and column is enough to tell grey from colour and keeps large
            // uploads cheap. A pixel with channels 90, 100 and 97 has a spread of 10; alpha is
            // left out.
            for (int y = 0; y < record.height; y += 7)
                for (int x = 0; x < record.width; x += 7) {
                    const auto* p = photo->pixelAt(x, y);
                    record.maxChannelSpread = std::max(
                        record.maxChannelSpread, std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}));
                }
        }
        {
            std::lock_guard lock(m_mutex);
            m_lastUpload = record;
        }
        // A set callback wins over uploadMode.
        if (auto hostile = hostileAnswer()) return hostile(res);
        switch (uploadMode.load()) {
        case Upload::Error500:
            res.status = 500;
            res.set_content("internal error", "text/plain");
            return;
        case Upload::EmptyBody:
            res.status = 200;
            return;
        case Upload::NotAnImage:
            res.set_content("this is not a picture", "image/png");
            return;
        case Upload::Slow:
            holdUntilReleased();
            break;
        case Upload::Colorize:
            break;
        }
        // Reached only by Colorize and Slow, so the other modes give their fault even when the
        // upload holds no readable picture.
        if (!photo) {
            res.status = 400;
            return;
        }
        res.set_content(png(photo->pixelWidth(), photo->pixelHeight(),
                            [&](int x, int y) {
                                const auto* p = photo->pixelAt(x, y);
                                // The plain average does not depend on channel order and is
                                // rounded down: 10, 20 and 31 give level 20.
                                return mapGrey((p[0] + p[1] + p[2]) / 3);
                            }),
                        "image/png");
    }

    std::function<void(httplib::Response&)> hostileAnswer() const {
        std::lock_guard lock(m_mutex);
        return m_hostile;
    }

    // Returns the first problem found, or an empty string when the request is fine. The parsed
    // body is handed back through the reference even when a later check fails.
    std::string checkTextRequest(const httplib::Request& req, nlohmann::json& body) {
        if (req.get_header_value("Content-Type") != "application/json") return "Content-Type";
        if (req.get_header_value("Accept") != "application/json") return "Accept";
        if (req.get_header_value("Authorization") != kAPIKey) return "Authorization";
        // With exceptions off, malformed JSON yields a discarded value, which the object check on
        // the next line turns away.
        body = nlohmann::json::parse(req.body, nullptr, false);
        if (!body.is_object()) return "body is not an object";
        // Integers only: a width sent as 512.0 is reported as missing.
        for (const char* key : {"cfg_scale", "height", "width", "samples", "steps"})
            if (!body.contains(key) || !body[key].is_number_integer()) return std::string("missing ") + key;
        if (body["cfg_scale"] != 7 || body["samples"] != 1 || body["steps"] != 50) return "fixed values";
        const auto& prompts = body.value("text_prompts", nlohmann::json());
        // Exact comparison works for the weight because 0.5 has an exact binary form. An absent
        // weight counts as 0 and is refused.
        if (!prompts.is_array() || prompts.size() != 1 ||
            !prompts[0].value("text", nlohmann::json()).is_string() || prompts[0].value("weight", 0.0) != 0.5)
            return "text_prompts";
        if (body.contains("style_preset") && !body["style_preset"].is_string()) return "style_preset";
        for (const auto& [key, value] : body.items())
            if (std::string("cfg_scale height width samples steps text_prompts style_preset").find(key) ==
                std::string::npos)
                return "unexpected key " + key;
        return {};
    }

    void textToImage(const httplib::Request& req, httplib::Response& res) {
        ++textRequests;
        nlohmann::json body;
        auto problem = checkTextRequest(req, body);
        {
            std::lock_guard lock(m_mutex);
            m_problem = problem;
            m_lastBody = body;
            m_bodies.push_back(body);
            m_headerOrder.clear();
            for (const auto& [name, value] : req.headers)
                m_headerOrder.push_back(name);
        }
        // Malformed requests are refused before the callback is consulted, so a test's own answer
        // cannot hide a badly built request.
        if (!problem.empty()) {
            res.status = 400;
            res.set_content(nlohmann::json{{"message", "bad request: " + problem}}.dump(),
                            "application/json");
            return;
        }
        if (auto hostile = hostileAnswer()) return hostile(res);
        const std::string prompt = body["text_prompts"][0]["text"];
        // Matched anywhere in the prompt and with case respected. It is tested before "fail", so a
        // prompt with both gets the 400.
        if (prompt.find(kBlockedWord) != std::string::npos) {
            res.status = 400;
            res.set_content(R"({"message": "Invalid prompts detected"})", "application/json");
            return;
        }
        if (prompt.find("fail") != std::string::npos) {
            res.status = 500;
            res.set_content(R"({"message": "internal failure"})", "application/json");
            return;
        }
        const int width = body["width"], height = body["height"];
        // The same prompt gives the same colours within a run, but the hash differs between
        // standard libraries, so exact values should not be expected. A seed of 1000 gives red 80
        // + 100 = 180 and green 60 + 3 = 63.
        const std::size_t seed = std::hash<std::string>{}(prompt);
        const std::uint8_t r = std::uint8_t(80 + seed % 150), g = std::uint8_t(60 + (seed >> 8) % 150);
        auto picture = png(width, height, [&](int x, int y) {
            // Blue rises along the diagonal from 0 at the top left; in a 512 by 512 picture the
            // pixel (256, 256) gets 127.
            return std::array<std::uint8_t, 3>{r, g, std::uint8_t(255 * (x + y) / (width + height))};
        });
        std::vector<std::uint8_t> bytes(picture.begin(), picture.end());
        res.set_content(
            nlohmann::json{{"artifacts", {{{"base64", platform::foundation::Base64::encode(bytes)}}}}}.dump(),
            "application/json");
    }

    std::unique_ptr<LocalServer> m_processing, m_textToImage;
    // Mutable so that the const getters can lock it.
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_released = false;
    UploadRecord m_lastUpload;
    std::string m_problem;
    std::function<void(httplib::Response&)> m_hostile, m_hostilePing;
    nlohmann::json m_lastBody;
    std::vector<nlohmann::json> m_bodies;
    double m_handlerSeconds = 0;
    std::vector<std::string> m_headerOrder;
};

} // namespace test_support
