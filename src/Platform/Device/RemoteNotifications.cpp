/*
 * Receives push payloads as lines of JSON over a Unix socket in the data folder and passes them to
 * the callbacks on the main run loop. registerForRemoteNotifications() loads or makes the device
 * token, starts the listener and reports the token. A worker thread runs serve(), which splits the
 * bytes of each client into lines; received() parses a line and posts it to deliver().
 * sendPayload() is the other end, used to reach a listening client. The mutex guards the callbacks
 * and the listener's state, and stopListening() wakes and joins the worker before the listening
 * socket is closed.
 */
#include "Platform/Device/RemoteNotifications.h"

#include "Platform/Device/DeviceRandom.h"
#include "Platform/Foundation/JsonParse.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Settings.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

// A payload is a few hundred bytes; anything this long is not one and would only grow the buffer.
constexpr size_t kMaxLine = RemoteNotifications::kMaxLineBytes;

bool fillAddress(const fs::path& path, sockaddr_un& addr) {
    std::string s = path.string();
    // The path must fit with its closing zero byte. A cut-off path would name another file, so a
    // long one is refused.
    if (s.size() + 1 > sizeof(addr.sun_path)) return false;
    std::memset(&addr, 0, sizeof(addr));
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
    return true;
}

// Asks the kernel for the user at the other end of the connection. If that cannot be learned, the
// peer counts as a stranger.
bool peerIsThisUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == getuid();
}

// Accepts just what loadOrMakeToken() writes: 32 bytes as 64 lower-case digits. The check must
// come before fromHex(), where std::stoi throws on text that is not a number.
bool isHexToken(const std::string& s) {
    if (s.size() != 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

RemoteNotifications::Token fromHex(const std::string& s) {
    RemoteNotifications::Token t;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        t.push_back(static_cast<uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)));
    return t;
}

} // namespace

RemoteNotifications& RemoteNotifications::shared() {
    static RemoteNotifications instance;
    return instance;
}

RemoteNotifications::~RemoteNotifications() {
    // A std::thread destroyed while still joinable ends the program, so the worker is joined
    // first.
    stopListening();
}

void RemoteNotifications::setCallbacks(Callbacks callbacks) {
    std::lock_guard lock(mutex_);
    callbacks_ = std::move(callbacks);
}

RemoteNotifications::Token RemoteNotifications::loadOrMakeToken() {
    fs::path file = tarvel::AppPaths::dataFolder() / "push-token";
    {
        std::ifstream in(file);
        std::string line;
        if (in && std::getline(in, line) && isHexToken(line)) return fromHex(line);
    }
    // Reached when the file is missing or its first line is no valid token. If the new token
    // cannot be stored it still serves this run, but the next load makes another.
    Token token = tarvel::device::randomBytes(32);
    if (!tarvel::device::writeFileAtomically(file, tarvel::device::toHex(token) + "\n"))
        tarvel::log::warning("Push: could not keep the device token in " + file.string());
    return token;
}

void RemoteNotifications::registerForRemoteNotifications(int /*types*/) {
    const char* fail = std::getenv("TARVEL_PUSH_FAIL");
    if (fail) {
        // The variable's text becomes the reported reason, and an empty value selects the standard
        // one. On this path no token is made and no socket opened.
        std::string reason = *fail ? fail : "remote notifications are not available";
        tarvel::RunLoop::main().post([this, reason] {
            std::function<void(const std::string&)> cb;
            {
                std::lock_guard lock(mutex_);
                cb = callbacks_.didFailToRegister;
            }
            if (cb) cb(reason);
        });
        return;
    }
    Token token = loadOrMakeToken();
    if (!isListening()) startListening();
    // The token is reported whether or not the listener could start. The callback is looked up
    // when the task runs, so one set after this call still gets it.
    tarvel::RunLoop::main().post([this, token] {
        std::function<void(const Token&)> cb;
        {
            std::lock_guard lock(mutex_);
            cb = callbacks_.didRegister;
        }
        // Called with the mutex released, because a callback may itself call setCallbacks() or
        // isListening(), which lock it.
        if (cb) cb(token);
    });
}

std::string RemoteNotifications::describeToken(const Token& token) {
    std::string hex = tarvel::device::toHex(token);
    std::string out = "<";
    // Eight hex digits make a group, so a 32-byte token gives eight groups, and bytes 01 02 03 04
    // 05 give "<01020304 05>".
    for (size_t i = 0; i < hex.size(); i += 8) {
        if (i > 0) out += ' ';
        out += hex.substr(i, 8);
    }
    out += '>';
    return out;
}

fs::path RemoteNotifications::socketPath() const {
    return tarvel::AppPaths::dataFolder() / "push.sock";
}

bool RemoteNotifications::isListening() const {
    std::lock_guard lock(mutex_);
    return listenFd_ >= 0;
}

bool RemoteNotifications::startListening() {
    std::lock_guard lock(mutex_);
    if (listenFd_ >= 0) return true;

    fs::path path = socketPath();
    sockaddr_un addr{};
    if (!fillAddress(path, addr)) {
        tarvel::log::warning("Push: the socket path is too long for a Unix socket: " + path.string());
        return false;
    }
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);

    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    int rc = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    if (rc != 0 && errno == EADDRINUSE) {
        // A socket file left by a client that crashed answers no connection; one that answers belongs to a
        // client still running, whose payloads we must not steal.
        int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bool alive = probe >= 0 && connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
        if (probe >= 0) close(probe);
        if (alive) {
            close(fd);
            tarvel::log::warning("Push: another client already listens on " + path.string());
            return false;
        }
        // Nobody answered, so the file is a leftover. It has to go before the second attempt, as
        // bind() fails on an existing path.
        fs::remove(path, ec);
        rc = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    }
    if (rc != 0) {
        std::string why = std::strerror(errno);
        close(fd);
        tarvel::log::warning("Push: cannot listen on " + path.string() + ": " + why);
        return false;
    }
    // Set between bind() and listen(): until listen() succeeds no connection can be made, so the
    // mode is in place before the first client.
    chmod(path.c_str(), 0600);
    if (listen(fd, 8) != 0) {
        close(fd);
        fs::remove(path, ec);
        return false;
    }
    // The worker waits in poll() without a timeout; a byte in this pipe is what gets it out.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        close(fd);
        fs::remove(path, ec);
        return false;
    }
    // The members change only after every step has succeeded, so a failed start leaves listenFd_
    // negative and can be tried again.
    listenFd_ = fd;
    wakeWrite_ = pipeFds[1];
    listeningAt_ = path;
    // The worker gets both descriptors by value and needs no lock for them. It closes the pipe's
    // read end itself; the listening socket and the write end stay with stopListening().
    worker_ = std::thread([this, fd, wake = pipeFds[0]] { serve(fd, wake); });
    return true;
}

void RemoteNotifications::stopListening() {
    std::thread worker;
    fs::path path;
    {
        std::lock_guard lock(mutex_);
        if (listenFd_ < 0) return;
        char byte = 1;
        (void)!write(wakeWrite_, &byte, 1);
        worker = std::move(worker_);
        path = listeningAt_;
    }
    // Joined without the mutex, so other threads can still call isListening() or setCallbacks()
    // meanwhile. The listening socket is closed only afterwards, since the worker may be polling
    // it until then.
    if (worker.joinable()) worker.join();
    std::lock_guard lock(mutex_);
    close(listenFd_);
    close(wakeWrite_);
    listenFd_ = -1;
    wakeWrite_ = -1;
    std::error_code ec;
    fs::remove(path, ec);
    listeningAt_.clear();
}

void RemoteNotifications::serve(int listenFd, int wakeFd) {
    std::map<int, std::string> clients; // fd -> bytes of the line being read
    for (;;) {
        // Rebuilt each round in a fixed order: wake pipe, listening socket, then the clients from
        // index 2. A client accepted in this round is first read in the next.
        std::vector<pollfd> fds{{wakeFd, POLLIN, 0}, {listenFd, POLLIN, 0}};
        for (auto& [fd, buf] : clients)
            fds.push_back({fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents) break;
        if (fds[1].revents & POLLIN) {
            int c = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                if (peerIsThisUser(c)) {
                    clients[c];
                } else {
                    tarvel::log::warning("Push: refused a connection from another user");
                    close(c);
                }
            }
        }
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            int fd = fds[i].fd;
            std::string& buf = clients[fd];
            char chunk[4096];
            ssize_t n = read(fd, chunk, sizeof(chunk));
            // Zero means the client closed its end and a negative value an error; either way the
            // connection ends after the bytes already held are handled.
            bool done = n <= 0;
            if (n > 0) buf.append(chunk, static_cast<size_t>(n));
            size_t nl;
            // One read may bring several lines or a part of one. With {"a":1}, a newline and {"b"
            // in the buffer, the first object is passed on and {"b" waits for more.
            while ((nl = buf.find('\n')) != std::string::npos) {
                received(buf.substr(0, nl));
                buf.erase(0, nl + 1);
            }
            // Complete lines are gone by now, so the limit applies to the unfinished one alone.
            // Clearing the buffer keeps the fragment from being taken for a last payload below.
            if (buf.size() > kMaxLine) {
                tarvel::log::warning("Push: dropped a connection sending an over-long line");
                done = true;
                buf.clear();
            }
            if (done) {
                // A last payload without its newline still counts.
                if (!buf.empty()) received(buf);
                close(fd);
                clients.erase(fd);
            }
        }
    }
    for (auto& [fd, buf] : clients)
        close(fd);
    close(wakeFd);
}

std::optional<RemoteNotifications::Payload> RemoteNotifications::payloadOfLine(std::string_view line) {
    // Lines ending in CR LF are accepted too. Blank lines are skipped without a warning.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) return std::nullopt;
    std::string why;
    Payload payload = tarvel::parseJson<Payload>(line, &why);
    if (payload.is_discarded() || !payload.is_object()) {
        tarvel::log::warning("Push: ignored a line that is not a JSON object" + (why.empty() ? "" : " (" + why + ")"));
        return std::nullopt;
    }
    return payload;
}

void RemoteNotifications::received(const std::string& line) {
    auto payload = payloadOfLine(line);
    if (!payload) return;
    // Runs on the worker thread, so the payload is moved into a task for the main run loop, where
    // the callbacks are called.
    tarvel::RunLoop::main().post([this, payload = std::move(*payload)] { deliver(payload); });
}

void RemoteNotifications::deliver(const Payload& payload) {
    std::function<void(const Payload&)> cb;
    {
        std::lock_guard lock(mutex_);
        cb = callbacks_.didReceive;
    }
    if (cb)
        cb(payload);
    else
        tarvel::log::info("Push: a payload arrived before anyone listens for it; dropped");
}

bool RemoteNotifications::sendPayload(const std::string& json, std::string* error, const fs::path& socket) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::string why;
    // Checked before connecting, so bad input is reported to the sender instead of being dropped
    // by the receiver.
    Payload payload = tarvel::parseJson<Payload>(json, &why);
    if (payload.is_discarded() || !payload.is_object())
        return fail("the payload is not a JSON object" + (why.empty() ? "" : " (" + why + ")"));
    fs::path path = socket.empty() ? shared().socketPath() : socket;
    sockaddr_un addr{};
    if (!fillAddress(path, addr)) return fail("the socket path is too long: " + path.string());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(std::strerror(errno));
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        std::string why = std::strerror(errno);
        close(fd);
        return fail("no client listens on " + path.string() + " (" + why + ")");
    }
    // Written anew without indentation, and line breaks inside strings are escaped, so a payload
    // spread over several lines still travels as one.
    std::string line = payload.dump() + "\n";
    size_t off = 0;
    while (off < line.size()) {
        // If the receiver has closed the connection, MSG_NOSIGNAL makes send() fail with an error
        // instead of raising SIGPIPE, which would by default end the process.
        ssize_t n = ::send(fd, line.data() + off, line.size() - off, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::string why = std::strerror(errno);
            close(fd);
            return fail(why);
        }
        off += static_cast<size_t>(n);
    }
    close(fd);
    // True means that all bytes were handed to the socket, not that a callback has seen the
    // payload.
    return true;
}

void RemoteNotifications::reset() {
    // Must come before the lock, as stopListening() takes the same mutex. Payloads already posted
    // then find no callback and are dropped by deliver().
    stopListening();
    std::lock_guard lock(mutex_);
    callbacks_ = {};
}
