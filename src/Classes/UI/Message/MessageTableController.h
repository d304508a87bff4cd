#pragma once

#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableController.h"
#include "Platform/UI/UIProgressHUD.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The message list in three modes: 0 the member's conversations (Message rows, "MessageCell"), 1 one
// conversation with the member `fuid` (Talk rows, "TalkCell"), 2 the public messages (Talk rows, "TalkCell").
// Each load shows the first page of at most 20 rows; every accepted load after the first scrolls to the last
// row. Conversations (mode 0) and single messages (mode 1) can be deleted with a swipe.
class MessageTableController : public ZBTableController, public UIProgressHUDDelegate {
public:
    static constexpr int kPageCount = 20;
    static constexpr uint32_t kDeleteConversationType = 113;
    static constexpr uint32_t kDeleteMessageType = 114;

    MessageTableController();
    ~MessageTableController() override;
    std::string className() const override { return "MessageTableController"; }
    // The classes the message screens' interface files name: this list, its two cells, the picture views and
    // the segmented bar. Idempotent.
    static void registerNibClasses();

    void viewDidLoad() override;
    bool refreshAction() override;
    bool moreAction() override;
    void switchMode(unsigned m);

    void didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    bool canEditRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    UITableViewCellEditingStyle editingStyleForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    void commitEditingStyle(UITableView* tableView, UITableViewCellEditingStyle style, NSIndexPath indexPath) override;

    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override;
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;

    // The HUD's waiting task (its worker thread): returns once the deletion's reply is in.
    void hudWasHidden(UIProgressHUD* hud) override;

    unsigned mode() const { return mode_; }
    void setMode(unsigned m) { mode_ = m; }
    const std::optional<std::string>& fuid() const { return fuid_; }
    void setFuid(std::optional<std::string> uid) { fuid_ = std::move(uid); }
    int lastEditIndex() const { return lastEditIndex_; }
    bool isLoading() const { return loading_; }
    bool isLastRow() const { return isLastRow_; }
    const std::shared_ptr<UIProgressHUD>& HUD() const { return HUD_; }

private:
    // Sends the list request of the mode for the current page counter; false when there was nothing to send.
    bool sendListRequest();
    // A load that could not be sent ends at once, as a failed one, so the screen is unlocked again.
    void endUnsentLoad();
    std::shared_ptr<NetworkProtocol> asDelegate();
    // The bean a deletion stands for: the partner's uid (mode 0) or the message's pmid (mode 1).
    static std::string deletionKeyOf(unsigned mode, const std::shared_ptr<ZBTableBean>& bean);
    void removeDeletedBean();

    unsigned mode_ = 0;
    std::optional<std::string> fuid_;
    int lastEditIndex_ = -1;
    // What the running deletion removes when it is accepted: the rows may have been reloaded meanwhile, so the
    // bean is found again by its key, never by the row it stood in.
    unsigned deletionMode_ = 0;
    std::string deletionKey_;
    std::shared_ptr<UIProgressHUD> HUD_;
    std::atomic<bool> loading_{false};
    bool isLastRow_ = false;
};

using MessageTableControllerPtr = std::shared_ptr<MessageTableController>;
