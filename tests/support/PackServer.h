#pragma once
// A local HTTPS (or HTTP) server that serves the files of a folder the way a content
// host does: a strong ETag per file, Range and If-Range honoured (206, or 200 when the
// validator no longer matches), a log of every request with its Range header, and an
// optional hold: after `holdAfterBytes` bytes of a body the server waits until released,
// so a test can stop a client mid-transfer. Header-only.

#include "tests/support/LocalServer.h"
#include "tests/support/TestCertificates.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

class PackServer {
public:
    struct Request {
        std::string path;
        std::string range;   // the Range header, empty when absent
        std::string ifRange; // the If-Range header
        int status = 0;
    };

    // `https` uses the shared test certificates (a CA file for clients: caFile()).
    PackServer(std::filesystem::path folder, bool https = true) : m_folder(std::move(folder)) {
        if (https) {
            const auto& c = TestCertificates::shared();
            m_server = std::make_unique<LocalServer>(
                std::make_unique<httplib::SSLServer>(c.serverCert.c_str(), c.serverKey.c_str()));
            m_scheme = "https";
        } else {
            m_server = std::make_unique<LocalServer>();
        }
        m_server->server().Get(
            R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); });
        m_server->start();
    }
    ~PackServer() {
        release();
        m_server->stop();
    }

    std::string url(const std::string& path) const { return m_server->url(path, m_scheme); }
    std::string baseURL() const { return m_server->url("/", m_scheme); }
    static std::filesystem::path caFile() { return TestCertificates::shared().caFile; }

    // Holds every body after `bytes` bytes until release() (or 20 s pass).
    void holdAfter(std::int64_t bytes) {
        std::lock_guard lock(m_mutex);
        m_holdAfter = bytes;
        m_released = false;
    }
    void release() {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_cv.notify_all();
    }
    // Bytes of bodies sent so far (all requests).
    std::int64_t bytesSent() const { return m_sent.load(); }
    bool isHolding() const { return m_holding.load(); }
    std::vector<Request> log() const {
        std::lock_guard lock(m_mutex);
        return m_log;
    }
    static std::string etagFor(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return "\"" + std::to_string(bytes.size()) + "-" + std::to_string(std::hash<std::string>{}(bytes)) +
               "\"";
    }

private:
    void record(const httplib::Request& req, int status) {
        std::lock_guard lock(m_mutex);
        m_log.push_back({req.path, req.get_header_value("Range"), req.get_header_value("If-Range"), status});
    }

    void serve(const httplib::Request& req, httplib::Response& res) {
        std::string relative = req.path.substr(1);
        std::string decoded = httplib::detail::decode_url(relative, false);
        auto file = m_folder / decoded;
        std::error_code ec;
        if (decoded.find("..") != std::string::npos || !std::filesystem::is_regular_file(file, ec)) {
            res.status = 404;
            record(req, 404);
            return;
        }
        auto body = std::make_shared<std::string>();
        {
            std::ifstream in(file, std::ios::binary);
            body->assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
        const std::string etag = etagFor(file);
        std::size_t start = 0;
        std::string range = req.get_header_value("Range");
        std::string ifRange = req.get_header_value("If-Range");
        bool partial = false;
        if (range.rfind("bytes=", 0) == 0 && (ifRange.empty() || ifRange == etag)) {
            start = std::stoull(range.substr(6));
            if (start >= body->size()) {
                res.status = 416;
                record(req, 416);
                return;
            }
            partial = true;
        }
        res.set_header("ETag", etag);
        res.set_header("Accept-Ranges", "bytes");
        res.status = partial ? 206 : 200;
        if (partial)
            res.set_header("Content-Range", "bytes " + std::to_string(start) + "-" +
                                                std::to_string(body->size() - 1) + "/" +
                                                std::to_string(body->size()));
        record(req, res.status);
        const std::size_t length = body->size() - start;
        // The server answers ranges itself (If-Range needs deciding here), so httplib's own
        // range handling is switched off for this request; the Request object is the
        // server's own, mutable one.
        const_cast<httplib::Request&>(req).ranges.clear();
        res.set_content_provider(
            length, "application/octet-stream",
            [this, body, start](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                std::size_t at = start + offset;
                std::size_t chunk = std::min<std::size_t>(16384, body->size() - at);
                {
                    std::unique_lock lock(m_mutex);
                    if (m_holdAfter >= 0 && m_sent.load() >= m_holdAfter && !m_released) {
                        m_holding = true;
                        m_cv.wait_for(lock, std::chrono::seconds(20), [this] { return m_released; });
                        m_holding = false;
                        if (!m_released) return false;
                    }
                    if (m_holdAfter >= 0 && !m_released)
                        chunk = std::min<std::size_t>(chunk, static_cast<std::size_t>(std::max<std::int64_t>(
                                                                 1, m_holdAfter - m_sent.load())));
                }
                if (!sink.write(body->data() + at, chunk)) return false;
                m_sent += static_cast<std::int64_t>(chunk);
                return true;
            });
    }

    std::filesystem::path m_folder;
    std::unique_ptr<LocalServer> m_server;
    std::string m_scheme = "http";
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Request> m_log;
    std::int64_t m_holdAfter = -1;
    bool m_released = true;
    std::atomic<bool> m_holding{false};
    std::atomic<std::int64_t> m_sent{0};
};

} // namespace test_support
