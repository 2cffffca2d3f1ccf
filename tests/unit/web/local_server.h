#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace webtest {

// What the server sends for one path.
struct Reply {
    enum class Length {
        Declared, // Content-Length matches the body
        None,     // no Content-Length: the body ends when the connection closes
        Short,    // Content-Length promises more than is sent, then the connection closes
        Raw,      // the body alone, no status line or headers: a server that does not speak HTTP
    };
    Reply() = default;
    Reply(int status, std::string body, std::vector<std::string> headers = {}, Length length = Length::Declared,
          int delayMs = 0)
        : status(status), body(std::move(body)), headers(std::move(headers)), length(length), delayMs(delayMs)
    {
    }

    int status = 200;
    std::string body;
    std::vector<std::string> headers; // extra "Name: value" lines
    Length length = Length::Declared;
    int delayMs = 0; // wait before answering; cut short when the server stops
};

// A small HTTP/1.1 server on 127.0.0.1 with an ephemeral port, one thread per
// connection, for exercising the download client. Unknown paths answer 404.
class LocalServer {
public:
    LocalServer();
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    void route(const std::string& path, Reply reply);
    std::string url(std::string_view path) const;
    std::vector<std::string> requestedPaths() const;
    int port() const { return port_; }

private:
    void acceptLoop();
    void serve(int fd);
    bool waitUnlessStopped(int ms);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    std::map<std::string, Reply> routes_;
    std::vector<std::string> requested_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

// A loopback port that nothing listens on.
int closedPort();

} // namespace webtest
