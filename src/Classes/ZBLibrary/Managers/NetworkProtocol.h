#pragma once

#include <memory>

class NetworkHeader;

// The caller's side of a request: exactly one of these arrives per request, on the main thread, and only while
// the caller is registered with the request manager.
class NetworkProtocol {
public:
    virtual ~NetworkProtocol() = default;
    // The reply was accepted; the header's data holds the result.
    virtual void networkFinished(const std::shared_ptr<NetworkHeader>& header) = 0;
    // The reply was refused or the transfer failed; the header's data holds the text to show.
    virtual void networkFailed(const std::shared_ptr<NetworkHeader>& header) = 0;
};
