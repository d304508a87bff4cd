#pragma once

class NetworkData;

// What the screen that owns a paging list hears of its loads. Every call is optional.
class ZBTableDelegate {
public:
    virtual ~ZBTableDelegate() = default;
    // A refresh was accepted; its request is about to be sent.
    virtual void tableRefreshWillStart() {}
    // A next-page load was accepted; its request is about to be sent.
    virtual void tableMoreWillStart() {}
    // After every reply: success with the reply's data (the beans), or failure with "网络连接错误".
    virtual void tableLoadDone(bool success, const NetworkData& data) {
        (void)success;
        (void)data;
    }
};
