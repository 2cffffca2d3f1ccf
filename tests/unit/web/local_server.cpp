/*
 * Serves canned replies over loopback TCP so that tests can exercise an HTTP client against real
 * sockets. An accept thread hands each connection to a thread of its own, which reads one request
 * head, records its path, looks up the reply and closes. The route table and the request log are
 * shared between the test and these threads under one mutex. The stop flag is polled by the loops
 * and also wakes delayed replies, so destruction need not sit out a long delay.
 */
#include "unit/web/local_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace webtest {
namespace {

const char* reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
    }
}

// Loops because send() may take only part of the data. MSG_NOSIGNAL turns a peer that has hung up
// into a false return instead of a SIGPIPE that would kill the test process.
bool sendAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

int boundLoopbackSocket(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket() failed");
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname() below reads back which one, in
    // network byte order.
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        throw std::runtime_error("bind() failed");
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

} // namespace

LocalServer::LocalServer()
{
    listenFd_ = boundLoopbackSocket(port_);
    if (::listen(listenFd_, 64) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("listen() failed");
    }
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LocalServer::~LocalServer()
{
    {
        // Set under the mutex so that a waiter cannot test the flag, miss the notification and
        // then sleep for its whole delay.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    stopped_.notify_all();
    // The acceptor must end first: it appends to connections_ without a lock, so the loop below
    // may only run once nothing can be added.
    acceptor_.join();
    for (auto& t : connections_)
        t.join();
    ::close(listenFd_);
}

void LocalServer::route(const std::string& path, Reply reply)
{
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(reply);
}

std::string LocalServer::url(std::string_view path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<std::string> LocalServer::requestedPaths() const
{
    std::lock_guard lock(mutex_);
    return requested_;
}

bool LocalServer::waitUnlessStopped(int ms)
{
    std::unique_lock lock(mutex_);
    // wait_for returns the predicate's value, so the result is true when the full delay passed and
    // false when the server is stopping.
    return !stopped_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_.load(); });
}

void LocalServer::acceptLoop()
{
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 20 ms timeout bounds how long a stop goes unnoticed, as the destructor does not wake
        // poll().
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        connections_.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
        });
    }
}

void LocalServer::serve(int fd)
{
    // Read the request head; the client only sends GETs without a body.
    std::string head;
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) {
            if (stop_)
                return;
            continue;
        }
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return;
        head.append(buf, static_cast<std::size_t>(n));
    }
    const std::size_t sp1 = head.find(' ');
    const std::size_t sp2 = head.find(' ', sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos)
        return;
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, giving "/a". A query string stays part of
    // the path, so routes must match it exactly.
    const std::string path = head.substr(sp1 + 1, sp2 - sp1 - 1);

    Reply reply{404, "not found", {}, Reply::Length::Declared, 0};
    {
        std::lock_guard lock(mutex_);
        requested_.push_back(path);
        // Copies the reply so that the delay and the sending run without the lock.
        if (auto it = routes_.find(path); it != routes_.end())
            reply = it->second;
    }
    if (reply.delayMs > 0 && !waitUnlessStopped(reply.delayMs))
        return;

    if (reply.length == Reply::Length::Raw) {
        sendAll(fd, reply.body.data(), reply.body.size());
        ::shutdown(fd, SHUT_WR);
        return;
    }
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
    out += "Connection: close\r\n";
    if (reply.length == Reply::Length::Declared)
        out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    else if (reply.length == Reply::Length::Short)
        out += "Content-Length: " + std::to_string(reply.body.size() + 100) + "\r\n";
    for (const auto& h : reply.headers)
        out += h + "\r\n";
    out += "\r\n";
    if (!sendAll(fd, out.data(), out.size()))
        return;
    // Send in pieces so a client that gives up part-way sees a stream, not
    // one write.
    const std::size_t piece = 16384;
    // A 40000 byte body goes out as 16384, 16384 and 7232 bytes, with stop_ checked before each
    // piece.
    for (std::size_t at = 0; at < reply.body.size() && !stop_; at += piece) {
        const std::size_t n = std::min(piece, reply.body.size() - at);
        if (!sendAll(fd, reply.body.data() + at, n))
            return;
    }
    ::shutdown(fd, SHUT_WR);
}

int closedPort()
{
    int port = 0;
    const int fd = boundLoopbackSocket(port);
    ::close(fd); // bound but never listening: connecting is refused
    return port;
}

} // namespace webtest
