#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

struct NSNotification {
    std::string name;
    const void* object = nullptr;    // the sender, compared by identity
    nlohmann::ordered_json userInfo; // a payload
    // The object when it is a value rather than a sender (a dictionary posted as the object); null otherwise.
    // It takes part in no sender matching.
    nlohmann::ordered_json objectValue = nullptr;
};

// Observers by name, with or without a sender; delivered synchronously on the posting thread, in the order they
// were added. Observers are not retained: an owner removes itself (removeObserver) before it goes away.
class NSNotificationCenter {
  public:
    using Handler = std::function<void(const NSNotification&)>;

    static NSNotificationCenter& defaultCenter();

    // observer identifies the registration for removal; sender nullptr means any sender.
    void addObserver(const void* observer, const std::string& name, Handler handler, const void* sender = nullptr);
    // The block form: answers a token for removeObserverToken().
    int addObserverForName(const std::string& name, const void* sender, Handler handler);
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const std::string& name);
    void removeObserverToken(int token);

    void postNotificationName(const std::string& name, const void* object = nullptr,
                              const nlohmann::ordered_json& userInfo = nullptr);
    void postNotification(const NSNotification& note);

    size_t observerCount() const;
    void removeAll(); // tests

  private:
    struct Entry {
        int token;
        const void* observer;
        std::string name;
        const void* sender;
        std::shared_ptr<Handler> handler;
        bool removed = false;
    };
    mutable std::recursive_mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
    int nextToken_ = 1;
};
