#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// Remote notifications without a vendor's push service.
//
// Registering answers a device token: 32 random bytes made once and kept in <data folder>/push-token, handed
// to the registered callback on the main run loop. With TARVEL_PUSH_FAIL set in the environment the failure
// callback gets its value as the reason instead (tests of the failure path).
//
// Payloads come in over a local channel: the running client listens on the Unix socket <data folder>/push.sock,
// where each line is one JSON object; sendPayload() (or any program of the same user) writes them. Connections
// from other users are refused. Every payload reaches the receive callback on the main run loop.
class RemoteNotifications {
public:
    using Token = std::vector<uint8_t>;
    using Payload = nlohmann::ordered_json;

    struct Callbacks {
        std::function<void(const Token&)> didRegister;
        std::function<void(const std::string& error)> didFailToRegister;
        std::function<void(const Payload&)> didReceive;
    };

    static RemoteNotifications& shared();

    void setCallbacks(Callbacks callbacks);

    // Answers (later, on the main run loop) through didRegister or didFailToRegister, and starts listening on
    // the socket. The types (badge, sound, alert bits) are accepted as the platform did; every type is offered.
    void registerForRemoteNotifications(int types = 7);

    // The token's text as the platform described its bytes: "<0a1b2c3d 4e5f...>", groups of four bytes.
    static std::string describeToken(const Token& token);

    // The local channel. start answers false with a log line when the socket cannot be made (path too long,
    // another client of this user already listening).
    bool startListening();
    void stopListening();
    bool isListening() const;
    std::filesystem::path socketPath() const;

    // Hands one payload to didReceive at once, on the calling thread (tests; the main thread only).
    void deliver(const Payload& payload);

    // Sends one JSON object to a listening client. Answers false with a reason when the text is not a JSON
    // object or nobody listens. The socket defaults to the data folder's.
    static bool sendPayload(const std::string& json, std::string* error = nullptr,
                            const std::filesystem::path& socket = {});

    // Stops listening and forgets the callbacks (tests between cases).
    void reset();

    // One line of the socket as a payload: a trailing CR is dropped, a blank line is nothing, and a line that is
    // not a JSON object (or nests too deeply) is skipped with a log line. The socket thread reads every line so.
    static std::optional<Payload> payloadOfLine(std::string_view line);
    // The longest line the socket takes; a connection sending a longer one is dropped.
    static constexpr size_t kMaxLineBytes = size_t{64} * 1024;

    ~RemoteNotifications();

private:
    RemoteNotifications() = default;
    void serve(int listenFd, int wakeFd);
    void received(const std::string& line);
    Token loadOrMakeToken();

    mutable std::mutex mutex_;
    Callbacks callbacks_;
    std::thread worker_;
    int listenFd_ = -1;
    int wakeWrite_ = -1;
    std::filesystem::path listeningAt_;
};
