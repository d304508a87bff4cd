/*
 * Turns GET, POST and picture download calls into queued HTTP requests and reports each outcome to
 * the delegate that asked. Every add method registers its delegate, builds a request and a header,
 * and passes both to enqueue(), which files the header in queueMapping_ under the request's
 * identity. When the request ends, requestFinished() or requestFailed() finds the header by that
 * identity, calls the delegate if it is alive and still registered, and then drops the entry. Two
 * locks guard the shared state: queueMappingLock_ for the headers and registedLock_ for the
 * registered delegates.
 */
#include "Classes/ZBLibrary/Managers/NetworkManager.h"

#include "Classes/ZBLibrary/Managers/NetworkProtocol.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Net/HttpQueue.h"
#include "Platform/Net/HttpRequest.h"

#include <filesystem>
#include <system_error>
#include <vector>

using tarvel::net::HttpQueue;
using tarvel::net::HttpRequest;

namespace {

// Becomes the header's data for a request that failed, whatever the cause; the detailed reason
// goes to the log.
constexpr const char* kConnectionError = "网络连接错误..";
constexpr double kGetTimeout = 20;
constexpr double kPostTimeout = 30;
constexpr double kDownloadTimeout = 10;
constexpr double kResizedDownloadTimeout = 30;

// The identity is made from the pointer alone, so two delegates differ by address and the object
// itself is not read here.
std::string identityOf(const NetworkProtocol* delegate) {
    return tarvel::text::identity(delegate);
}

} // namespace

NetworkManager::NetworkManager() : networkQueue_(HttpQueue::create(4)) {}

NetworkManager::~NetworkManager() {
    // Callbacks first, so that no completion already on its way reaches a manager being torn down.
    std::lock_guard lock(queueMappingLock_);
    // A header whose request was already taken away has nothing to cancel, hence the check.
    for (auto& [key, header] : queueMapping_) {
        if (header->request()) header->request()->clearDelegatesAndCancel();
    }
    queueMapping_.clear();
    networkQueue_->cancelAllOperations();
}

// Registering twice leaves a single entry, so one unregistNetwork() undoes any number of
// registrations.
bool NetworkManager::registNetwork(const std::shared_ptr<NetworkProtocol>& delegate) {
    if (!delegate) return false;
    const std::string id = identityOf(delegate.get());
    std::lock_guard lock(registedLock_);
    registedInstances_[id] = id;
    return true;
}

// Takes a raw pointer and matches on the stored identity text, so it also works from a delegate's
// destructor, when the header's weak reference is already empty. All requests of the delegate are
// dropped, not just one.
bool NetworkManager::unregistNetwork(const NetworkProtocol* delegate) {
    if (!delegate) return false;
    const std::string id = identityOf(delegate);
    {
        // This lock is released before queueMappingLock_ is taken. The completion handlers take
        // the two in the opposite nesting, through checkRegist(), so holding both here could
        // deadlock.
        std::lock_guard lock(registedLock_);
        registedInstances_.erase(id);
    }
    std::lock_guard lock(queueMappingLock_);
    for (auto it = queueMapping_.begin(); it != queueMapping_.end();) {
        const auto& header = it->second;
        if (header->delegateIdentity() != id) {
            ++it;
            continue;
        }
        // Callbacks are cleared together with the cancel, so the delegate hears nothing more about
        // this request, not even a failure.
        if (auto request = header->request()) request->clearDelegatesAndCancel();
        header->setRequest(nullptr);
        // A cancelled request never comes back, so its header would otherwise stay in the map for the whole run.
        it = queueMapping_.erase(it);
    }
    return true;
}

bool NetworkManager::checkRegist(const NetworkProtocol* delegate) {
    if (!delegate) return false;
    std::lock_guard lock(registedLock_);
    return registedInstances_.count(identityOf(delegate)) > 0;
}

std::shared_ptr<NetworkHeader> NetworkManager::addGetOperation(const std::string& url, uint32_t reqType,
                                                               const std::shared_ptr<NetworkProtocol>& delegate) {
    // A null delegate cannot be registered, so the call returns nullptr and sends nothing.
    if (!registNetwork(delegate)) return nullptr;
    tarvel::log::info("murl:{" + tarvel::log::maskSecrets(url) + "}");
    auto request = HttpRequest::create(url);
    request->setTimeout(kGetTimeout);
    // Limits how large a reply may grow, with the limit taken from the settings; download() sets
    // no such limit.
    request->setMaxResponseSize(tarvel::Settings::shared().maxReplyBytes());
    auto header = headerFor(request, reqType, delegate);
    enqueue(request, header);
    return header;
}

std::shared_ptr<NetworkHeader> NetworkManager::addPostOperation(const std::string& url, uint32_t reqType,
                                                                const PostDatas& postDatas,
                                                                const std::shared_ptr<NetworkProtocol>& delegate) {
    if (!registNetwork(delegate)) return nullptr;
    auto request = HttpRequest::create(url);
    request->setTimeout(kPostTimeout);
    request->setMaxResponseSize(tarvel::Settings::shared().maxReplyBytes());
    addPostParts(*request, postDatas);
    request->setPostEncoding(tarvel::text::Encoding::UTF8);
    auto header = headerFor(request, reqType, delegate);
    enqueue(request, header);
    return header;
}

std::shared_ptr<NetworkHeader> NetworkManager::downloadImage(const std::string& url, const std::string& localeFile,
                                                             const std::shared_ptr<NetworkProtocol>& delegate) {
    return download(url, localeFile, delegate, 0, kDownloadTimeout);
}

std::shared_ptr<NetworkHeader>
NetworkManager::downloadAndResizeImage(const std::string& url, const std::string& localeFile,
                                       const std::shared_ptr<NetworkProtocol>& delegate) {
    return download(url, localeFile, delegate, 1, kResizedDownloadTimeout);
}

// Shared by both download forms. The reqType of 0 or 1 tells the delegate whether to resize, and
// tells requestFinished() that the body went to a file.
std::shared_ptr<NetworkHeader> NetworkManager::download(const std::string& url, const std::string& localeFile,
                                                        const std::shared_ptr<NetworkProtocol>& delegate,
                                                        uint32_t reqType, double timeout) {
    if (!registNetwork(delegate)) {
        tarvel::log::warning("registed " + (delegate ? identityOf(delegate.get()) : std::string("(null)")) +
                             " failed...");
        return nullptr;
    }
    if (url.empty() || localeFile.empty()) return nullptr;
    const std::string path = downloadImageFolder_ + "/" + localeFile;
    auto request = HttpRequest::create(url);
    request->addRequestHeader("Referer", tarvel::Settings::shared().forumRoot());
    request->setTimeout(timeout);
    auto header = headerFor(request, reqType, delegate);
    // The delegate gets the bare file name, not the full path, and requestFinished() leaves it
    // untouched for downloads.
    header->setData(localeFile);
    // Has to be set before enqueue(), which recognises a download by its non-empty destination
    // path.
    request->setDownloadDestinationPath(path);
    enqueue(request, header);
    return header;
}

// The header owns the request but holds the delegate only weakly. The request's callbacks capture
// the manager and not the header, so no ownership cycle arises.
std::shared_ptr<NetworkHeader> NetworkManager::headerFor(const std::shared_ptr<HttpRequest>& request, uint32_t reqType,
                                                         const std::shared_ptr<NetworkProtocol>& delegate) {
    auto header = std::make_shared<NetworkHeader>();
    header->setNetDelegate(delegate);
    header->setRequest(request);
    header->setReqType(reqType);
    return header;
}

void NetworkManager::enqueue(const std::shared_ptr<HttpRequest>& request,
                             const std::shared_ptr<NetworkHeader>& header) {
    // Calls to the service never follow a redirect elsewhere (a login's password must not travel); pictures may
    // come from another host. A download with an error status leaves no file.
    const bool download = !request->downloadDestinationPath().empty();
    if (!download) request->setRedirectsStayOnOrigin(true);
    // When readsErrorReplies() is true, a GET answered with status 500 still reaches
    // requestFinished() with its body, while a download answered with 404 goes to requestFailed().
    request->setFailsOnErrorStatus(!readsErrorReplies() || download);
    // The manager outlives every callback it installs: its destructor clears them before anything else.
    request->setCompletion([this](HttpRequest& r) { requestFinished(r); },
                           [this](HttpRequest& r) { requestFailed(r); });
    networkQueue_->addOperation(request);
    {
        std::lock_guard lock(queueMappingLock_);
        // The completion handlers ignore a request they cannot find here, so the entry is made
        // before go().
        queueMapping_[tarvel::text::identity(request.get())] = header;
    }
    networkQueue_->go();
}

void NetworkManager::addPostParts(HttpRequest& request, const PostDatas& postDatas) {
    // Set apart from the fields, so an empty list still gives a POST.
    request.setPost(true);
    for (const auto& field : postDatas) {
        // Binary fields go out as file parts under one fixed file name; the rest are plain form
        // values.
        if (field.isData)
            request.addFile(field.name, field.value, "pic.jpg", "file");
        else
            request.addPostValue(field.name, field.value);
    }
}

void NetworkManager::requestFinished(HttpRequest& request) {
    // Stays locked while the delegate runs. The delegate may call unregistNetwork() or an add
    // method, which lock it again on the same thread, so the mutex must be recursive.
    std::lock_guard lock(queueMappingLock_);
    const std::string key = tarvel::text::identity(&request);
    auto it = queueMapping_.find(key);
    if (it == queueMapping_.end()) return;
    // Held for the whole callback: the delegate may unregister (dropping the header from the map) or send anew.
    const std::shared_ptr<NetworkHeader> header = it->second;
    // Unregistering in the callback clears the header's request; this reference keeps the request
    // alive until the handler returns, and its address, which is the map key, from being reused
    // meanwhile.
    const std::shared_ptr<HttpRequest> keepRequest = header->request();

    // A download with an error status never gets here: the request fails and leaves no file.
    const bool isDownload = header->reqType() == 0 || header->reqType() == 1;
    if (!isDownload) header->setData(request.takeResponseString()); // the body's one copy moves on into the header

    // Runs before the delegate is told and may change the header. A reply it rejects is reported
    // through networkFailed() although the transfer succeeded.
    const bool accepted = filter(*header);
    if (auto delegate = header->netDelegate(); delegate && checkRegist(delegate.get())) {
        if (accepted)
            delegate->networkFinished(header);
        else
            delegate->networkFailed(header);
    }

    // Looked up afresh because the callback may have erased the entry or changed the map, which
    // can leave the earlier iterator invalid.
    auto again = queueMapping_.find(key);
    if (again != queueMapping_.end() && again->second == header) queueMapping_.erase(again);
}

void NetworkManager::requestFailed(HttpRequest& request) {
    std::lock_guard lock(queueMappingLock_);
    const std::string key = tarvel::text::identity(&request);
    auto it = queueMapping_.find(key);
    if (it != queueMapping_.end()) {
        const std::shared_ptr<NetworkHeader> header = it->second;
        const std::shared_ptr<HttpRequest> keepRequest = header->request();
        header->setData(kConnectionError);
        // filter() is not run on this path, so the reply type is set here.
        header->setReplyType(2);
        if (auto delegate = header->netDelegate(); delegate && checkRegist(delegate.get()))
            delegate->networkFailed(header);
        auto again = queueMapping_.find(key);
        if (again != queueMapping_.end() && again->second == header) queueMapping_.erase(again);
    }
    // Logged even when no header was found, with secrets masked because the description may quote
    // the URL.
    tarvel::log::warning(tarvel::log::maskSecrets(request.errorDescription()));
}

// Reports a failure on a later turn of the main run loop, so the caller has its header back before
// the delegate is called. The task keeps the header alive but not the manager: alive_ is tested
// before `this` is used, and registration is checked at delivery, so a delegate unregistered in
// between is not called.
void NetworkManager::failSoon(const std::shared_ptr<NetworkHeader>& header) {
    std::weak_ptr<int> alive = alive_;
    tarvel::RunLoop::main().post([this, alive, header] {
        if (alive.expired()) return;
        if (auto delegate = header->netDelegate(); delegate && checkRegist(delegate.get()))
            delegate->networkFailed(header);
    });
}

// This version accepts no reply, so a finished request judged by it ends in networkFailed().
bool NetworkManager::filter(NetworkHeader& /*header*/) {
    return false;
}

// An entry is removed only after its callback returns, so a delegate asking from inside its
// callback still finds its own request counted, unless it has unregistered.
size_t NetworkManager::pendingRequestCount() {
    std::lock_guard lock(queueMappingLock_);
    return queueMapping_.size();
}
