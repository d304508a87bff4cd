#pragma once

#include "Classes/ZBLibrary/Managers/NetworkProtocol.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarvel {
class Timer;
}
class ZBStatData;
class ZBStatNetworkManager;
class NetworkHeader;

using ZBStatDataPtr = std::shared_ptr<ZBStatData>;
using ZBStatQueue = std::vector<ZBStatDataPtr>;

// The client's own usage statistics: one app record per activity, one record per page view and per forum call,
// kept in queues that are saved to the user defaults every 2 s and uploaded every 20 s. Main thread only; each
// queue still has its own lock, always taken in the order sending, then event or page.
class ZBStat : public NetworkProtocol, public std::enable_shared_from_this<ZBStat> {
public:
    // User-defaults keys of the saved state.
    static constexpr const char* kAppKey = "ZBSTAT_APP_KEY";
    static constexpr const char* kEventKey = "ZBSTAT_EVENT_KEY";
    static constexpr const char* kPageKey = "ZBSTAT_PAGE_KEY";
    static constexpr const char* kSendingKey = "ZBSTAT_SENDING_KEY";
    // Records held in the three queues beyond which new ones are dropped.
    static constexpr size_t kRecordLimit = 100;
    static constexpr double kHeartbeatInterval = 2;
    static constexpr double kSendInterval = 20;

    static std::shared_ptr<ZBStat> create();
    // The process-wide instance, made on the first call.
    static std::shared_ptr<ZBStat> sharedInstance();
    // Stops the shared instance's timers and forgets it (tests between cases).
    static void resetSharedInstanceForTests();

    ~ZBStat() override;
    ZBStat(const ZBStat&) = delete;
    ZBStat& operator=(const ZBStat&) = delete;

    // Files a record by its event: "1" the app record, "2" the page queue, "3"/"4" the event queue; anything else,
    // or a record beyond the limit, is dropped.
    void addStatData(const ZBStatDataPtr& data);
    // The application became active: restores every saved record for sending, sends, starts a new app record and
    // the two timers.
    void startAPP();
    // The application resigns active or terminates: stops the timers, saves everything and clears memory.
    void endAPP();
    void appTimerFired();
    void sendTimerFired();

    // Page views: a screen about to appear / to disappear, under its page name.
    void startPage(const std::string& pageName);
    void endPage(const std::string& pageName);
    // One forum API call, under its label.
    // An unlabelled call (nullopt) is recorded without an "eventobj".
    void addApi(const std::optional<std::string>& label);
    void addClick(const std::string& object);
    void addEvent(const std::string& event, const std::optional<std::string>& object);

    void saveAppStatData();
    void loadAppStatData();
    void saveEventQueue();
    void loadEventQueue();
    void savePageQueue();
    void loadPageQueue();
    void saveSendingQueue();
    void loadSendingQueue();

    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override;
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;

    // Snapshots of the state (tests, diagnostics).
    ZBStatDataPtr appStatData() const;
    ZBStatQueue eventQueue() const;
    ZBStatQueue pageQueue() const;
    ZBStatQueue sendingQueue() const;
    bool sending() const { return sending_; }
    // The page given to the last startPage(); nil before any.
    const std::optional<std::string>& currentPage() const { return currentPage_; }
    ZBStatNetworkManager& network() const { return *network_; }
    bool isActive() const;

private:
    ZBStat();
    size_t heldRecordCount() const;
    ZBStatDataPtr makeRecord(const std::string& event) const;
    void stopTimers();
    void loadInto(const char* key);
    void saveQueue(const char* key, const ZBStatQueue& queue, std::recursive_mutex& lock, bool heartbeat = false);
    // The heartbeat's save: what only moved the records' end times on goes to the file with the next write
    // (another change's, or endAPP's), so an idle client writes nothing; anything else is written soon.
    void saveHeartbeat();
    void saveAppRecord(bool heartbeat);
    // Drops the callbacks of an upload in flight; its records stay queued and go out again.
    void abandonUpload();
    // Empties the queues and the app record in memory only; what is saved stays saved.
    void dropHeldRecords();

    ZBStatDataPtr appStatData_;
    ZBStatQueue eventQueue_;
    ZBStatQueue pageQueue_;
    ZBStatQueue sendingQueue_;
    mutable std::recursive_mutex appLock_;
    mutable std::recursive_mutex eventLock_;
    mutable std::recursive_mutex pageLock_;
    mutable std::recursive_mutex sendingLock_;
    std::shared_ptr<tarvel::Timer> appTimer_;
    std::shared_ptr<tarvel::Timer> sendTimer_;
    std::unique_ptr<ZBStatNetworkManager> network_;
    bool sending_ = false;
    std::optional<std::string> currentPage_;
    // The upload in flight and exactly the records it carries: only its confirmation removes them.
    std::shared_ptr<NetworkHeader> uploadHeader_;
    ZBStatQueue uploadRecords_;
};
