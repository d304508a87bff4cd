#pragma once

#include "Classes/ZBLibrary/Managers/NetworkHeader.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarvel::net {
class HttpQueue;
class HttpRequest;
} // namespace tarvel::net
class NetworkProtocol;

// One entry of a form: a text field, or binary data sent as a file part named after the field.
struct PostField {
    std::string name;
    std::string value;
    bool isData = false;

    static PostField text(std::string name, std::string value) { return {std::move(name), std::move(value), false}; }
    static PostField data(std::string name, std::string bytes) { return {std::move(name), std::move(bytes), true}; }
};
// The fields of a form in the order they are sent.
using PostDatas = std::vector<PostField>;

// The request layer every network user shares: one queue of at most four transfers, a registry of the delegates
// that may still be called back (never owned), and the headers of the queued requests. A finished reply goes
// through filter() and then to the delegate, if it is still registered. Main thread only.
class NetworkManager {
public:
    NetworkManager();
    virtual ~NetworkManager();
    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

    // NO for a nil delegate. Registering twice is harmless.
    bool registNetwork(const std::shared_ptr<NetworkProtocol>& delegate);
    // Takes the delegate out of the registry and cancels each of its pending requests with the callbacks cleared:
    // nothing reaches it afterwards. Callable from the delegate's destructor and from inside its own callback.
    bool unregistNetwork(const NetworkProtocol* delegate);
    bool checkRegist(const NetworkProtocol* delegate);

    // A GET of the URL exactly as given (already built and escaped), 20 s. Nil (nothing sent) for a nil delegate.
    virtual std::shared_ptr<NetworkHeader> addGetOperation(const std::string& url, uint32_t reqType,
                                                           const std::shared_ptr<NetworkProtocol>& delegate);
    // A form POST, 30 s, texts in UTF-8; data fields become "pic.jpg" file parts.
    std::shared_ptr<NetworkHeader> addPostOperation(const std::string& url, uint32_t reqType,
                                                    const PostDatas& postDatas,
                                                    const std::shared_ptr<NetworkProtocol>& delegate);
    // Picture downloads into downloadImageFolder()/localeFile, reqType 0 (10 s) or 1 (30 s, resized later).
    std::shared_ptr<NetworkHeader> downloadImage(const std::string& url, const std::string& localeFile,
                                                 const std::shared_ptr<NetworkProtocol>& delegate);
    std::shared_ptr<NetworkHeader> downloadAndResizeImage(const std::string& url, const std::string& localeFile,
                                                          const std::shared_ptr<NetworkProtocol>& delegate);

    // The HTTP layer's completions (on the main run loop).
    void requestFinished(tarvel::net::HttpRequest& request);
    void requestFailed(tarvel::net::HttpRequest& request);

    // Turns a finished reply (the text in the header's data) into the caller's result: YES for success. The base
    // refuses everything and leaves the reply text.
    virtual bool filter(NetworkHeader& header);

    const std::string& downloadImageFolder() const { return downloadImageFolder_; }
    void setDownloadImageFolder(std::string folder) { downloadImageFolder_ = std::move(folder); }

    // Requests waiting or running (tests, diagnostics).
    size_t pendingRequestCount();
    const std::shared_ptr<tarvel::net::HttpQueue>& networkQueue() const { return networkQueue_; }

protected:
    // Makes the manager the request's delegate, files the header under the request's "%p" text, queues the request
    // and starts the queue. Every transport of a subclass sends through here.
    void enqueue(const std::shared_ptr<tarvel::net::HttpRequest>& request,
                 const std::shared_ptr<NetworkHeader>& header);
    // The header a request's reply is delivered with: its delegate, the request and the request type.
    static std::shared_ptr<NetworkHeader> headerFor(const std::shared_ptr<tarvel::net::HttpRequest>& request,
                                                    uint32_t reqType, const std::shared_ptr<NetworkProtocol>& delegate);
    // Adds the fields as the form's parts, in order.
    static void addPostParts(tarvel::net::HttpRequest& request, const PostDatas& postDatas);
    // Whether a reply whose status is outside 2xx still reaches the filter. The base says no: such a status fails
    // the request like a lost connection (an empty 500 or an HTML error page is no reply of the API). A manager
    // whose peer puts its error object in a 4xx reply says yes.
    virtual bool readsErrorReplies() const { return false; }
    // Answers a call refused before sending: the header (carrying the message to show) reaches its delegate's
    // networkFailed on the main loop, like any answer, unless the delegate unregistered or the manager is gone.
    void failSoon(const std::shared_ptr<NetworkHeader>& header);

    std::shared_ptr<tarvel::net::HttpQueue> networkQueue_;
    std::map<std::string, std::shared_ptr<NetworkHeader>> queueMapping_;
    std::recursive_mutex queueMappingLock_; // re-entrant: delegates may send or unregister from their callbacks
    std::map<std::string, std::string> registedInstances_;
    std::mutex registedLock_;
    std::string downloadImageFolder_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0); // watched by answers posted to the main loop

private:
    std::shared_ptr<NetworkHeader> download(const std::string& url, const std::string& localeFile,
                                            const std::shared_ptr<NetworkProtocol>& delegate, uint32_t reqType,
                                            double timeout);
};
