/*
 * Collects usage records, keeps them across activities in the user defaults and uploads them in
 * batches. Page and event records wait in their own queues until finished; the send tick moves
 * them to the sending queue, and they leave it only when the reply to their own upload arrives.
 * The app record takes another way: it is saved with the heartbeat and joins the sending queue
 * when a later startAPP restores it. startAPP and endAPP frame an activity, and sending_,
 * uploadHeader_ and uploadRecords_ together describe the one upload that may be in flight.
 */
#include "Classes/ZBStat/ZBStat.h"

#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBStat/ZBStatData.h"
#include "Classes/ZBStat/ZBStatNetworkManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TextUtil.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kChannel = "other";

// Allocated once and never freed, like the slot below, so both stay usable while static objects
// are being destroyed.
std::mutex& sharedLock() {
    static auto* m = new std::mutex();
    return *m;
}

std::shared_ptr<ZBStat>& sharedSlot() {
    static auto* slot = new std::shared_ptr<ZBStat>();
    return *slot;
}

// A nil text counts as 0. "100.5" plus 2 gives "102.500000", since %lf prints six decimals; toDict
// later drops the fraction.
std::string plusSeconds(const std::optional<std::string>& text, double seconds) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%lf", tarvel::text::doubleValue(text.value_or("")) + seconds);
    return buf;
}

nlohmann::ordered_json dictsOf(const ZBStatQueue& queue) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& record : queue)
        list.push_back(record->toDict());
    return list;
}

// A saved record, or list of records, with the end times left out: what a heartbeat alone does not change.
nlohmann::ordered_json withoutEndTimes(nlohmann::ordered_json saved) {
    if (saved.is_object()) saved.erase("endtime");
    if (saved.is_array())
        for (auto& record : saved)
            if (record.is_object()) record.erase("endtime");
    return saved;
}

// heartbeat: the save of the 2 s heartbeat, which writes the file only when more than the end times moved on.
void saveValue(const char* key, const nlohmann::ordered_json& value, bool heartbeat) {
    auto& defaults = NSUserDefaults::standardUserDefaults();
    if (heartbeat) {
        // If the stored page record has endtime 10 and the new one 12 with all else equal, both
        // sides match once the end times are erased, and no prompt write is asked for. A new or
        // changed record makes them differ and takes the ordinary path below.
        if (auto stored = defaults.objectForKey(key);
            stored && withoutEndTimes(std::move(*stored)) == withoutEndTimes(value)) {
            defaults.setObjectForNextWrite(value, key);
            return;
        }
    }
    defaults.setObject(value, key);
}

} // namespace

std::shared_ptr<ZBStat> ZBStat::create() {
    return std::shared_ptr<ZBStat>(new ZBStat());
}

// The lock covers both the check and the creation, so two first callers cannot make two instances.
std::shared_ptr<ZBStat> ZBStat::sharedInstance() {
    std::lock_guard lock(sharedLock());
    auto& slot = sharedSlot();
    if (!slot) slot = create();
    return slot;
}

void ZBStat::resetSharedInstanceForTests() {
    std::shared_ptr<ZBStat> old;
    {
        std::lock_guard lock(sharedLock());
        // Swapped out under the lock but stopped and released after it, so the old instance's
        // destructor does not run with the lock held.
        old.swap(sharedSlot());
    }
    if (old) old->stopTimers();
}

ZBStat::ZBStat() : network_(std::make_unique<ZBStatNetworkManager>()) {}

ZBStat::~ZBStat() {
    stopTimers();
    // The network manager was given this object as its receiver; unregistering keeps a late reply
    // from reaching a destroyed one.
    if (network_) network_->unregistNetwork(this);
}

// Counts the sending, event and page queues; the app record is left out. The sum is taken in three
// steps, not as one atomic snapshot.
size_t ZBStat::heldRecordCount() const {
    // One lock at a time: the event and page locks are never held together.
    size_t count = 0;
    {
        std::lock_guard s(sendingLock_);
        count += sendingQueue_.size();
    }
    {
        std::lock_guard e(eventLock_);
        count += eventQueue_.size();
    }
    std::lock_guard p(pageLock_);
    return count + pageQueue_.size();
}

void ZBStat::addStatData(const ZBStatDataPtr& data) {
    if (!data) return;
    // The test is "greater than": with 100 records held one more is accepted, and at 101 new ones
    // are dropped. startAPP sets its app record directly and so does not pass this limit.
    if (heldRecordCount() > kRecordLimit) return;
    const std::string event = data->event().value_or("");
    if (event == "1") {
        std::lock_guard lock(appLock_);
        appStatData_ = data;
    } else if (event == "2") {
        std::lock_guard lock(pageLock_);
        pageQueue_.push_back(data);
    } else if (event == "3" || event == "4") {
        std::lock_guard lock(eventLock_);
        eventQueue_.push_back(data);
    }
}

ZBStatDataPtr ZBStat::makeRecord(const std::string& event) const {
    auto record = ZBStatData::init();
    record->setChannel(kChannel);
    record->setEvent(event);
    return record;
}

void ZBStat::stopTimers() {
    if (appTimer_) appTimer_->invalidate();
    if (sendTimer_) sendTimer_->invalidate();
    appTimer_.reset();
    sendTimer_.reset();
}

// Clearing uploadHeader_ also makes networkFinished and networkFailed ignore any reply that still
// comes for this upload. Clearing sending_ lets the next sendTimerFired start a new one.
void ZBStat::abandonUpload() {
    if (!sending_) return;
    // The server may still take it; a record sent twice is better than one lost.
    network_->unregistNetwork(this);
    uploadHeader_.reset();
    uploadRecords_.clear();
    sending_ = false;
}

void ZBStat::dropHeldRecords() {
    {
        std::lock_guard s(sendingLock_);
        sendingQueue_.clear();
    }
    {
        std::lock_guard e(eventLock_);
        eventQueue_.clear();
    }
    {
        std::lock_guard p(pageLock_);
        pageQueue_.clear();
    }
    {
        std::lock_guard a(appLock_);
        appStatData_.reset();
    }
}

// appTimer_ doubles as the activity flag: startAPP sets it and stopTimers clears it.
bool ZBStat::isActive() const {
    return appTimer_ != nullptr;
}

void ZBStat::startAPP() {
    stopTimers();
    // An upload of the previous activity would confirm records that are about to be restored anew.
    abandonUpload();
    // The loaders append to the sending queue, so memory is emptied first; otherwise records both
    // held and saved would be queued twice. Loading the sending queue first keeps the longest
    // waiting records at the front.
    dropHeldRecords();
    loadSendingQueue();
    loadAppStatData();
    loadEventQueue();
    loadPageQueue();
    tarvel::log::info("Cache Size：" + std::to_string(heldRecordCount()));

    // Sends the restored records at once instead of leaving them to the 20 s timer.
    sendTimerFired();

    {
        auto app = makeRecord("1");
        std::lock_guard a(appLock_);
        appStatData_ = std::move(app);
    }

    auto& loop = tarvel::RunLoop::main();
    // The timers hold only a weak reference, so they do not keep the object alive, and a tick
    // after its end does nothing.
    const std::weak_ptr<ZBStat> weak = weak_from_this();
    appTimer_ = loop.scheduleTimer(
        kHeartbeatInterval, true,
        [weak] {
            if (auto self = weak.lock()) self->appTimerFired();
        },
        this);
    sendTimer_ = loop.scheduleTimer(
        kSendInterval, true,
        [weak] {
            if (auto self = weak.lock()) self->sendTimerFired();
        },
        this);
}

void ZBStat::endAPP() {
    // A quit passes through inactive first and then terminates: the second call would save the emptied queues
    // over the records the first one saved.
    if (!isActive()) return;
    // A running upload is left to the next activation: its records stay queued until a server confirms them.
    abandonUpload();
    stopTimers();
    // All saves come before dropHeldRecords; in the other order the emptied queues would overwrite
    // the saved ones.
    saveAppStatData();
    saveEventQueue();
    savePageQueue();
    saveSendingQueue();
    NSUserDefaults::standardUserDefaults().synchronize();
    dropHeldRecords();
    sending_ = false;
}

void ZBStat::appTimerFired() {
    {
        std::lock_guard a(appLock_);
        // The end time grows by the interval and is not read from a clock: after three ticks it
        // stands 6 s later.
        if (appStatData_) appStatData_->setEndtime(plusSeconds(appStatData_->endtime(), kHeartbeatInterval));
    }
    {
        std::lock_guard p(pageLock_);
        for (const auto& record : pageQueue_)
            record->setEndtime(plusSeconds(record->endtime(), kHeartbeatInterval));
    }
    // The sending queue is not part of this save; it is saved when a send tick or a confirmation
    // changes it.
    saveHeartbeat();
}

void ZBStat::sendTimerFired() {
    // One upload at a time: a tick during a running upload moves nothing, so finished records wait
    // in their own queues.
    if (sending_) return;
    sending_ = true;
    {
        std::lock_guard s(sendingLock_);
        const auto moveFinished = [this](ZBStatQueue& from, std::recursive_mutex& lock) {
            std::lock_guard l(lock);
            // Unfinished records go to the front with their order kept, and "open" points at the
            // first finished one. From A unfinished, B finished, C unfinished comes A, C, B; B
            // moves to the sending queue and A and C stay.
            auto open = std::stable_partition(from.begin(), from.end(),
                                              [](const ZBStatDataPtr& r) { return !r->statFinished(); });
            sendingQueue_.insert(sendingQueue_.end(), open, from.end());
            from.erase(open, from.end());
        };
        moveFinished(eventQueue_, eventLock_);
        moveFinished(pageQueue_, pageLock_);
    }
    // Saved before the upload starts, so the moved records are already in the defaults' sending
    // list while the reply is awaited.
    saveSendingQueue();

    // The copy shares the record objects with the queue, which lets networkFinished find them
    // again by pointer.
    ZBStatQueue batch = sendingQueue();
    if (batch.empty()) {
        sending_ = false;
        return;
    }
    auto header = network_->sendStatData(batch, shared_from_this());
    if (!header) {
        sending_ = false; // no server to send to: the records wait
        return;
    }
    uploadHeader_ = std::move(header);
    uploadRecords_ = std::move(batch);
}

void ZBStat::startPage(const std::string& pageName) {
    // Later events carry this name as their page, even if the page record itself is dropped at the
    // limit. endPage does not clear it.
    currentPage_ = pageName;
    auto record = makeRecord("2");
    record->setPage(pageName);
    record->setEventobj(pageName);
    addStatData(record);
}

void ZBStat::endPage(const std::string& pageName) {
    std::lock_guard p(pageLock_);
    // Closes the oldest unfinished view of that name and no other: if the page was started twice,
    // the second endPage closes the second view. Without a match nothing happens.
    for (const auto& record : pageQueue_) {
        if (record->event() == "2" && record->page() == pageName && !record->statFinished()) {
            record->setStatFinished(true);
            return;
        }
    }
}

void ZBStat::addEvent(const std::string& event, const std::optional<std::string>& object) {
    auto record = makeRecord(event);
    if (object) record->setEventobj(*object);
    record->setPage(currentPage_);
    record->setOptime(record->starttime());
    // An event has no duration, so it is finished at birth and goes out with the next batch.
    record->setStatFinished(true);
    addStatData(record);
}

void ZBStat::addApi(const std::optional<std::string>& label) {
    addEvent("3", label);
}

void ZBStat::addClick(const std::string& object) {
    addEvent("4", object);
}

// The lock passed in must be the one that guards the queue. It is recursive because
// networkFinished saves the sending queue while already holding its lock.
void ZBStat::saveQueue(const char* key, const ZBStatQueue& queue, std::recursive_mutex& lock, bool heartbeat) {
    std::lock_guard l(lock);
    saveValue(key, dictsOf(queue), heartbeat);
}

void ZBStat::saveAppRecord(bool heartbeat) {
    if (const auto app = appStatData())
        saveValue(kAppKey, app->toDict(), heartbeat);
    else
        NSUserDefaults::standardUserDefaults().removeObjectForKey(kAppKey);
}

void ZBStat::saveAppStatData() {
    saveAppRecord(false);
}

void ZBStat::saveHeartbeat() {
    saveAppRecord(true);
    saveQueue(kEventKey, eventQueue_, eventLock_, true);
    saveQueue(kPageKey, pageQueue_, pageLock_, true);
}

void ZBStat::saveEventQueue() {
    saveQueue(kEventKey, eventQueue_, eventLock_);
}
void ZBStat::savePageQueue() {
    saveQueue(kPageKey, pageQueue_, pageLock_);
}
void ZBStat::saveSendingQueue() {
    saveQueue(kSendingKey, sendingQueue_, sendingLock_);
}

// Accepts a list, as the queues are saved, or a single object, as the app record is; entries that
// are not objects are skipped. Everything goes to the sending queue, whatever its key, so a page
// still open when it was saved goes out with its last saved end time.
void ZBStat::loadInto(const char* key) {
    const auto saved = NSUserDefaults::standardUserDefaults().objectForKey(key);
    if (!saved) return;
    ZBStatQueue restored;
    const auto restore = [&restored](const nlohmann::ordered_json& dict) {
        if (!dict.is_object()) return;
        auto record = ZBStatData::initWithDict(dict);
        record->setStatFinished(true);
        restored.push_back(std::move(record));
    };
    if (saved->is_array()) {
        for (const auto& dict : *saved)
            restore(dict);
    } else {
        restore(*saved);
    }
    std::lock_guard s(sendingLock_);
    sendingQueue_.insert(sendingQueue_.end(), restored.begin(), restored.end());
}

void ZBStat::loadAppStatData() {
    loadInto(kAppKey);
}
void ZBStat::loadEventQueue() {
    loadInto(kEventKey);
}
void ZBStat::loadPageQueue() {
    loadInto(kPageKey);
}
void ZBStat::loadSendingQueue() {
    loadInto(kSendingKey);
}

void ZBStat::networkFinished(const std::shared_ptr<NetworkHeader>& header) {
    // Only the current upload's header counts; a reply to an abandoned one must not remove records
    // or clear sending_.
    if (!header || header != uploadHeader_) return;
    sending_ = false;
    uploadHeader_.reset();
    const ZBStatQueue confirmed = std::move(uploadRecords_);
    uploadRecords_.clear();
    // A reply of another request type ends the upload but confirms nothing, so its records stay
    // queued for the next tick.
    if (header->reqType() != ZBStatNetworkManager::kUploadReqType) return;
    std::lock_guard s(sendingLock_);
    // Exactly the records this reply confirms leave the queue.
    std::erase_if(sendingQueue_, [&confirmed](const ZBStatDataPtr& r) {
        // Compares pointers, not contents, so two records with equal fields are still told apart.
        return std::find(confirmed.begin(), confirmed.end(), r) != confirmed.end();
    });
    if (sendingQueue_.empty())
        NSUserDefaults::standardUserDefaults().removeObjectForKey(kSendingKey);
    else
        saveSendingQueue();
}

void ZBStat::networkFailed(const std::shared_ptr<NetworkHeader>& header) {
    if (!header || header != uploadHeader_) return;
    // The records stay, in memory and in the defaults, for the next tick.
    sending_ = false;
    uploadHeader_.reset();
    uploadRecords_.clear();
}

ZBStatDataPtr ZBStat::appStatData() const {
    std::lock_guard a(appLock_);
    return appStatData_;
}

ZBStatQueue ZBStat::eventQueue() const {
    std::lock_guard e(eventLock_);
    return eventQueue_;
}

ZBStatQueue ZBStat::pageQueue() const {
    std::lock_guard p(pageLock_);
    return pageQueue_;
}

ZBStatQueue ZBStat::sendingQueue() const {
    std::lock_guard s(sendingLock_);
    return sendingQueue_;
}
