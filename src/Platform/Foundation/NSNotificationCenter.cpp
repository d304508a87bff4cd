/*
 * Delivers named notifications to registered handlers, synchronously on the posting thread.
 * Registrations are shared entries in one list; a post copies the matching ones under the lock,
 * then calls them one by one without it. Removal marks an entry as well as erasing it, which is
 * how a post already under way learns to skip it.
 */
#include "Platform/Foundation/NSNotificationCenter.h"

#include <algorithm>

NSNotificationCenter& NSNotificationCenter::defaultCenter() {
    static NSNotificationCenter* c = new NSNotificationCenter(); // never destroyed: posts at exit stay safe
    return *c;
}

void NSNotificationCenter::addObserver(const void* observer, const std::string& name, Handler handler,
                                       const void* sender) {
    if (!handler) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Nothing is merged: adding the same observer and name twice gives two entries and two calls
    // per post. The entry draws a token from the shared counter, though this form doesn't return
    // it.
    entries_.push_back(std::make_shared<Entry>(
        Entry{nextToken_++, observer, name, sender, std::make_shared<Handler>(std::move(handler)), false}));
}

int NSNotificationCenter::addObserverForName(const std::string& name, const void* sender, Handler handler) {
    // Tokens start at 1, so 0 tells the caller that nothing was registered.
    if (!handler) return 0;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const int token = nextToken_++;
    entries_.push_back(std::make_shared<Entry>(
        Entry{token, nullptr, name, sender, std::make_shared<Handler>(std::move(handler)), false}));
    return token;
}

namespace {
// The caller must hold the mutex, as the marks and the list change together. Erasing keeps the
// remaining entries in order, and so the order of delivery.
template <class Entries, class Pred> void removeWhere(Entries& entries, Pred pred) {
    // Marked first: a post in progress holds its own list and checks the mark before each call.
    for (auto& e : entries)
        if (pred(*e)) e->removed = true;
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const auto& e) { return e->removed; }),
                  entries.end());
}
} // namespace

void NSNotificationCenter::removeObserver(const void* observer) {
    // Entries added by addObserverForName() have a null observer; without this return a null
    // argument would remove them all.
    if (!observer) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    removeWhere(entries_, [&](const Entry& e) { return e.observer == observer; });
}

void NSNotificationCenter::removeObserver(const void* observer, const std::string& name) {
    if (!observer) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    removeWhere(entries_, [&](const Entry& e) { return e.observer == observer && e.name == name; });
}

void NSNotificationCenter::removeObserverToken(int token) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    removeWhere(entries_, [&](const Entry& e) { return e.token == token; });
}

void NSNotificationCenter::postNotificationName(const std::string& name, const void* object,
                                                const nlohmann::ordered_json& userInfo) {
    postNotification(NSNotification{name, object, userInfo});
}

// Works on a snapshot: an observer added by a handler misses this post and gets the next one,
// while one removed before its turn is skipped.
void NSNotificationCenter::postNotification(const NSNotification& note) {
    std::vector<std::shared_ptr<Entry>> targets;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        // An entry without a sender takes posts from any object. One with a sender needs the same
        // pointer, so a post with a null object reaches only the entries without one.
        for (auto& e : entries_)
            if (e->name == note.name && (!e->sender || e->sender == note.object)) targets.push_back(e);
    }
    // Handlers run without the lock, so one may add or remove observers, post again, or wait on a thread that
    // posts, without a deadlock.
    for (auto& e : targets) {
        std::shared_ptr<Handler> handler;
        {
            std::lock_guard<std::recursive_mutex> lock(mutex_);
            if (e->removed) continue;
            handler = e->handler;
        }
        (*handler)(note);
    }
}

size_t NSNotificationCenter::observerCount() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Counts registrations, not distinct observers.
    return entries_.size();
}

void NSNotificationCenter::removeAll() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Clearing the list alone would not stop a running post, which holds its own pointers to the
    // entries.
    for (auto& e : entries_)
        e->removed = true;
    entries_.clear();
}
