#pragma once
// A local HTTP(S) server on 127.0.0.1 (cpp-httplib) on its own thread, for tests that
// talk to a real server. Header-only; link the platform test support target.

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

namespace test_support {

class LocalServer {
public:
    explicit LocalServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : m_server(std::move(server)) {}
    ~LocalServer() { stop(); }
    httplib::Server& server() { return *m_server; }
    void start() {
        m_server->set_tcp_nodelay(true); // small answers go out at once
        m_port = m_server->bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        while (!m_server->is_running())
            std::this_thread::yield();
    }
    void stop() {
        if (m_thread.joinable()) {
            m_server->stop();
            m_thread.join();
        }
    }
    int port() const { return m_port; }
    std::string url(const std::string& path, const std::string& scheme = "http",
                    const std::string& host = "127.0.0.1") const {
        return scheme + "://" + host + ":" + std::to_string(m_port) + path;
    }

private:
    std::unique_ptr<httplib::Server> m_server;
    int m_port = 0;
    std::thread m_thread;
};

} // namespace test_support
