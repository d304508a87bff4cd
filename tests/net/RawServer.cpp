#include "RawServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <strings.h>

namespace tarvel::net::testing {

RawServer::RawServer(Handler handler) : handler_(std::move(handler)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 16) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0)
        throw std::runtime_error("the raw test server cannot listen on loopback");
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { accept(); });
}

RawServer::~RawServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (int fd : fds_)
            ::shutdown(fd, SHUT_RDWR);
    }
    (void)!::write(wake_[1], "x", 1);
    acceptor_.join();
    for (auto& t : connections_)
        t.join();
    for (int fd : fds_)
        ::close(fd);
    ::close(listenFd_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

std::string RawServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<RawServer::Request> RawServer::seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

std::string RawServer::ok(const std::string& body, bool keepAlive) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
           (keepAlive ? "\r\n" : "\r\nConnection: close\r\n") + "\r\n" + body;
}

void RawServer::accept() {
    int count = 0;
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        if (stopping_) {
            ::close(fd);
            return;
        }
        fds_.push_back(fd);
        connections_.emplace_back([this, fd, n = ++count] { serve(fd, n); });
    }
}

void RawServer::serve(int fd, int connection) {
    std::string buffer;
    char chunk[4096];
    auto fill = [&] {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<size_t>(n));
        return true;
    };
    for (int index = 1;; ++index) {
        size_t end;
        while ((end = buffer.find("\r\n\r\n")) == std::string::npos)
            if (!fill()) return;
        Request req;
        req.connection = connection;
        req.onConnection = index;
        const std::string head = buffer.substr(0, end + 2);
        const size_t sp1 = head.find(' ');
        const size_t sp2 = head.find(' ', sp1 + 1);
        req.method = head.substr(0, sp1);
        req.path = head.substr(sp1 + 1, sp2 - sp1 - 1);
        size_t length = 0;
        for (size_t at = head.find("\r\n"); at != std::string::npos && at + 2 < head.size();) {
            const size_t next = head.find("\r\n", at + 2);
            const std::string line = head.substr(at + 2, next - at - 2);
            if (strncasecmp(line.c_str(), "Content-Length:", 15) == 0) length = std::strtoul(line.c_str() + 15, nullptr, 10);
            at = next;
        }
        buffer.erase(0, end + 4);
        while (buffer.size() < length)
            if (!fill()) return;
        req.body = buffer.substr(0, length);
        buffer.erase(0, length);
        {
            std::lock_guard lock(mutex_);
            seen_.push_back(req);
        }
        const Answer answer = handler_(req);
        if (!answer.bytes.empty()) (void)!::write(fd, answer.bytes.data(), answer.bytes.size());
        if (answer.close) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

} // namespace tarvel::net::testing
