/*
 * Shows the settings table and carries each change to a global, a user default and the row on
 * screen. One picker serves both font size and posts per page: offerPicker fills pickerDatas_, and
 * didSelectRow tells the two apart by the length of that list. The cache row runs on filesize_:
 * while it is empty, building the row starts a measurement, and the result reloads the row. A
 * successful clear empties filesize_ again, which starts the same round anew. File work runs
 * through runOnWorker, and its answers touch the screen only on the main loop.
 */
#include "Classes/UI/More/SetViewController.h"

#include "Classes/SystemManagers/Globals.h"
#include "Classes/UI/More/PageReport.h"
#include "Classes/ZBShareKit/ShareBindingViewController.h"
#include "Classes/UI/More/UploadPicSettingViewController.h"
#include "Classes/ZBLibrary/Managers/ZBFileManager.h"
#include "Classes/Utils/WaitingHud.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UIView.h"
#include "Platform/UI/UIWindow.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace {

NSUserDefaults& defaults() {
    return NSUserDefaults::standardUserDefaults();
}

// Blocks the calling thread, so it belongs in work handed to runOnWorker, never on the main loop.
void pause(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Runs `work` on a thread of its own and hands its answer to `done` on the main loop. The loop counts as busy
// until then (so waiting for it to be quiet waits for the worker too). The thread is joined on the main loop.
template <class Result> void runOnWorker(std::function<Result()> work, std::function<void(Result)> done) {
    // Shared by the thread's function and the task it posts; whichever lets go last destroys it.
    struct Worker {
        std::mutex started;
        std::thread thread;
        // A flag with its own owner, so the probe given to the loop keeps just the flag alive and
        // not the whole Worker.
        std::shared_ptr<std::atomic<bool>> running = std::make_shared<std::atomic<bool>>(true);
        int probe = 0;
        ~Worker() {
            if (!thread.joinable()) return;
            // If the last reference is dropped on the worker thread itself, a join would wait for
            // itself, and destroying a thread that is still joinable ends the process. Detaching
            // is the way out.
            if (thread.get_id() == std::this_thread::get_id())
                thread.detach();
            else
                thread.join();
        }
    };
    auto& loop = tarvel::RunLoop::main();
    auto worker = std::make_shared<Worker>();
    // Registered before the thread starts, so the loop counts as busy from the beginning and the
    // posted task finds the probe's number already set.
    worker->probe = loop.addActivityProbe([running = worker->running] { return running->load(); });
    // Held until this function returns. The new thread waits for it before doing anything, so
    // worker->thread is fully assigned before the posted task can read it.
    std::lock_guard hold(worker->started);
    worker->thread = std::thread([worker, work = std::move(work), done = std::move(done)]() mutable {
        { std::lock_guard wait(worker->started); }
        Result result = work();
        tarvel::RunLoop::main().post([worker, result = std::move(result), done = std::move(done)]() mutable {
            // The thread has posted its answer by now and has little left but to return, so this
            // join doesn't wait for the file work.
            if (worker->thread.joinable()) worker->thread.join();
            // The probe goes before done runs, since done may start another worker with a probe of
            // its own: a finished clear reloads the cache row, which starts a measurement.
            tarvel::RunLoop::main().removeActivityProbe(worker->probe);
            worker->running->store(false);
            done(std::move(result));
        });
    });
}

} // namespace

SetViewController::SetViewController() {
    setHidesBottomBarWhenPushed(true);
}

SetViewController::~SetViewController() = default;

std::shared_ptr<SetViewController> SetViewController::self() {
    return std::static_pointer_cast<SetViewController>(shared_from_this());
}

// The size text is appended as it comes, so the "未知" set by cacheSizeMeasured ends the sentence
// just as a real size does.
std::string SetViewController::cacheDetail(const std::optional<std::string>& size) {
    if (!size) return kMeasuring;
    return "清除缓存中的临时文件，当前缓存大小为" + *size;
}

bool SetViewController::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "setTable") return (setTable_ = std::dynamic_pointer_cast<UITableView>(value)) != nullptr;
    if (name == "setPicker") return (setPicker_ = std::dynamic_pointer_cast<UIPickerView>(value)) != nullptr;
    if (name == "setPickerView") return (setPickerView_ = std::dynamic_pointer_cast<UIView>(value)) != nullptr;
    if (name == "maskView") return (maskView_ = std::dynamic_pointer_cast<UIView>(value)) != nullptr;
    return UIViewController::setOutlet(name, value);
}

void SetViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    const auto grey = UIColor::colorWithRed(240 / 255.0, 240 / 255.0, 240 / 255.0, 1);
    view()->setBackgroundColor(grey);
    if (setTable_) setTable_->setBackgroundColor(grey);
    setTitle(kTitle);
    pickerDatas_.clear();
    // The reverse of the mapping in didSelectRow: 17 is "中", 15 is "小", and any other size, 19
    // included, reads as "大".
    selectedFont_ = gPostFontSize == 17 ? "中" : gPostFontSize == 15 ? "小" : "大";
    selectedNum_ = unsigned(gTableItemNum);
}

void SetViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    more_pages::pageStart(kPageName);
}

void SetViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    more_pages::pageEnd(kPageName);
}

// Only the outlets go. filesize_ and the selected values stay, so a view loaded again shows the
// known cache size without a new measurement.
void SetViewController::viewDidUnload() {
    UIViewController::viewDidUnload();
    setTable_.reset();
    setPicker_.reset();
    setPickerView_.reset();
    maskView_.reset();
}

// Needs no check of the picker's state: hidePickerView returns at once when it is already down.
void SetViewController::touchesBegan(const UITouchSet&, UIEvent*) {
    hidePickerView();
}

// --- the picker

void SetViewController::showPickerView() {
    if (!setPickerView_) return;
    CGRect f = setPickerView_->frame();
    // The frame itself records whether the picker is up. For example, a container 216 high resting
    // at y 416 moves to 200; a second call sees 200 <= 415 and returns instead of lifting it by
    // another 216.
    if (f.origin.y <= kDownLine) return;
    f.origin.y -= f.size.height;
    // The animation gets its own pointer to the view, so it doesn't depend on the outlet, which
    // viewDidUnload may reset.
    auto pickerView = setPickerView_;
    UIView::animateWithDuration(kSlideDuration, [pickerView, f] { pickerView->setFrame(f); });
    if (maskView_) maskView_->setHidden(false);
}

void SetViewController::hidePickerView() {
    if (!setPickerView_) return;
    CGRect f = setPickerView_->frame();
    // The mirror of showPickerView: from y 200 a container 216 high goes back to 416, and a
    // further call stops here because 416 >= 210.
    if (f.origin.y >= kUpLine) return;
    f.origin.y += f.size.height;
    auto pickerView = setPickerView_;
    UIView::animateWithDuration(kSlideDuration, [pickerView, f] { pickerView->setFrame(f); });
    if (maskView_) maskView_->setHidden(true);
}

void SetViewController::offerPicker(std::vector<std::string> choices) {
    // The list must be in place before the reload, because the picker reads its row count and
    // titles from pickerDatas_.
    pickerDatas_ = std::move(choices);
    if (setPicker_) setPicker_->reloadAllComponents();
    showPickerView();
}

int SetViewController::numberOfComponentsInPickerView(UIPickerView*) {
    return 1;
}

int SetViewController::numberOfRowsInComponent(UIPickerView*, int) {
    return int(pickerDatas_.size());
}

std::string SetViewController::titleForRow(UIPickerView*, int row, int) {
    return row >= 0 && row < int(pickerDatas_.size()) ? pickerDatas_[row] : std::string();
}

void SetViewController::didSelectRow(UIPickerView*, int row, int) {
    if (row < 0 || row >= int(pickerDatas_.size())) return;
    const std::string choice = pickerDatas_[row];
    // The list's length is the only sign of which setting is being picked: two entries mean posts
    // per page, any other count means font size. New choices must keep these lengths apart. The
    // two entries must also be numbers, since std::stoi throws on other text; "20" sets both
    // variables to 20 and stores "20" under "TIN".
    if (pickerDatas_.size() == 2) {
        selectedNum_ = unsigned(std::stoi(choice));
        gTableItemNum = int(selectedNum_);
        defaults().setObject(choice, "TIN");
    } else {
        selectedFont_ = choice;
        // The name is turned into a point size for the global and the same number as text for the
        // default: "大" 19, "中" 17, anything else 15.
        if (choice == "大") {
            gPostFontSize = 19;
            defaults().setObject("19", "PFS");
        } else if (choice == "中") {
            gPostFontSize = 17;
            defaults().setObject("17", "PFS");
        } else {
            gPostFontSize = 15;
            defaults().setObject("15", "PFS");
        }
    }
    // The value labels are made along with their cells, so the new choice appears only when the
    // rows are built again.
    if (setTable_) setTable_->reloadData();
}

// --- the table

int SetViewController::numberOfSectionsInTableView(UITableView*) {
    return 2;
}

int SetViewController::numberOfRowsInSection(UITableView*, int section) {
    // These counts must agree with the row numbers used in cellForRowAtIndexPath and
    // didSelectRowAtIndexPath; a row added here needs a case in both.
    return section == 0 ? 5 : 2;
}

CGFloat SetViewController::heightForRowAtIndexPath(UITableView*, NSIndexPath) {
    return kRowHeight;
}

// Builds a new cell on every call instead of reusing one, so the label that valueLabel adds can't
// pile up on an old cell.
std::shared_ptr<UITableViewCell> SetViewController::cellForRowAtIndexPath(UITableView*, NSIndexPath ip) {
    auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyleSubtitle, "setCell");
    cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
    auto title = cell->textLabel();
    title->setFont(UIFont::boldSystemFontOfSize(16));

    auto valueLabel = [&cell](const std::string& text) {
        // Right-aligned, ending before the disclosure sign of a grouped row.
        auto label = std::make_shared<UILabel>(CGRectMake(kValueLabelX, 0, 100, 45));
        label->setBackgroundColor(UIColor::clearColor());
        label->setFont(UIFont::boldSystemFontOfSize(16));
        label->setTextColor(UIColor::lightGrayColor());
        label->setTextAlignment(NSTextAlignmentRight);
        label->setText(text);
        cell->addSubview(label);
    };

    if (ip.section == 0) {
        switch (ip.row) {
        case 0:
            title->setText("帖子内容字体大小");
            valueLabel(selectedFont_);
            break;
        case 1:
            title->setText("列表页帖子显示条数");
            valueLabel(std::to_string(selectedNum_));
            break;
        case 2:
            title->setText(gShowPic ? "显示图片" : "不显示图片");
            break;
        case 3:
            title->setText("上传图片设置");
            break;
        case 4:
            title->setText("分享设置");
            break;
        default:
            break;
        }
    } else if (ip.section == 1) {
        if (ip.row == 0) {
            title->setText("清除缓存");
            // The sentence runs a little longer than the row: it shrinks to fit rather than lose the size.
            cell->detailTextLabel()->setFont(UIFont::systemFontOfSize(12));
            cell->detailTextLabel()->setAdjustsFontSizeToFitWidth(true);
            cell->detailTextLabel()->setMinimumFontSize(kCacheDetailMinimumFontSize);
            cell->detailTextLabel()->setText(cacheDetail(filesize_));
            // Asking for the row is what starts the measurement, so emptying filesize_ and
            // reloading the row is enough to get a fresh size.
            if (!filesize_) countFileSizeThread();
        } else if (ip.row == 1) {
            title->setText("恢复默认设置");
        }
    }
    return cell;
}

void SetViewController::didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath ip) {
    auto navigation = navigationController();
    if (ip.section == 0) {
        switch (ip.row) {
        case 0:
            offerPicker({"大", "中", "小"});
            break;
        case 1:
            offerPicker({"10", "20"});
            break;
        case 2:
            toggleShowPic();
            break;
        case 3:
            if (navigation) navigation->pushViewController(std::make_shared<UploadPicSettingViewController>(), true);
            break;
        case 4:
            if (navigation) navigation->pushViewController(std::make_shared<ShareBindingViewController>(), true);
            break;
        default:
            break;
        }
    } else if (ip.section == 1) {
        // A tap is ignored while the size is still unknown. A failed measurement leaves the text
        // "未知" in filesize_, so clearing stays possible then.
        if (ip.row == 0 && filesize_) clearCacheThread();
        if (ip.row == 1) restoreDefaults();
    }
    if (tableView) tableView->deselectRowAtIndexPath(ip, true);
}

void SetViewController::toggleShowPic() {
    // The row shows the state now; the tap turns it over.
    gShowPic = !gShowPic;
    defaults().setObject(gShowPic ? "1" : "0", "PSP");
    if (setTable_) {
        // Changes the text of the existing cell in place, without a reload; a row built later
        // reads gShowPic itself.
        if (auto cell = setTable_->cellForRowAtIndexPath({0, 2}))
            cell->textLabel()->setText(gShowPic ? "显示图片" : "不显示图片");
    }
    // Posted after the global and the default are set, so an observer that reads either one finds
    // the new state.
    NSNotificationCenter::defaultCenter().postNotificationName(kReloadPicNotification);
}

// Removing the keys changes only what is stored, so the globals and the screen's own copies are
// set by hand as well. The picture cache is not touched.
void SetViewController::restoreDefaults() {
    defaults().removeObjectForKey("PFS");
    defaults().removeObjectForKey("TIN");
    defaults().removeObjectForKey("PSP");
    gTableItemNum = kDefaultTableItemNum;
    selectedNum_ = unsigned(kDefaultTableItemNum);
    gPostFontSize = kDefaultPostFontSize;
    // Written out rather than worked out from kDefaultPostFontSize, so the name and that constant
    // have to be changed together.
    selectedFont_ = "小";
    gShowPic = kDefaultShowPic;
    NSNotificationCenter::defaultCenter().postNotificationName(kReloadPicNotification);
    if (setTable_) setTable_->reloadData();
}

// --- the cache

void SetViewController::countFileSizeThread() {
    // Each build of the row while the size is unknown would start another one.
    if (measuring_) return;
    measuring_ = true;
    std::weak_ptr<SetViewController> weak = self();
    // Taken here on the calling thread, so the worker doesn't read the global while it runs.
    auto files = gFilemanager;
    runOnWorker<std::optional<std::string>>(
        [files] {
            pause(kWorkerPause);
            // Without a file manager the answer is empty, which cacheSizeMeasured treats like an
            // unreadable folder.
            auto size = files ? files->imageCacheSize() : std::nullopt;
            pause(kWorkerPause);
            return size;
        },
        [weak](std::optional<std::string> size) {
            if (auto screen = weak.lock()) screen->cacheSizeMeasured(size);
        });
}

void SetViewController::cacheSizeMeasured(const std::optional<std::string>& size) {
    measuring_ = false;
    // A folder that cannot be read has no size: said so, rather than measured again and again.
    filesize_ = size ? *size : std::string("未知");
    reloadCacheRow();
}

void SetViewController::reloadCacheRow() {
    if (setTable_) setTable_->reloadRowsAtIndexPaths({{1, 0}}, UITableViewRowAnimationFade);
}

void SetViewController::clearCacheThread() {
    if (loading_) return;
    // Set before the HUD appears, whose waiting task polls it, and kept until cacheCleared; a
    // second tap in between stops at the check above.
    loading_ = true;
    if (auto hud = waiting_hud::show(self(), loading_, kClearing)) HUD_ = hud;
    std::weak_ptr<SetViewController> weak = self();
    auto files = gFilemanager;
    // A missing file manager counts as a failed clear, so the user gets the failure alert.
    runOnWorker<bool>([files] { return files && files->clearCachedImages(); },
                      [weak](bool ok) {
                          if (auto screen = weak.lock()) screen->cacheCleared(ok);
                      });
}

void SetViewController::cacheCleared(bool ok) {
    if (ok) {
        loading_ = false;
        // Emptied before the reload, so the rebuilt row shows the measuring text and starts a new
        // count. In the other order the row would keep the old size.
        filesize_.reset();
        reloadCacheRow();
        return;
    }
    // After a failure filesize_ is left alone: the row still shows the last size and can be tapped
    // for another try once loading_ is false.
    UIAlertView::initWithTitle("删除失败", "请稍后重试", nullptr, "确定")->show();
    loading_ = false;
}

void SetViewController::hudWasHidden(UIProgressHUD* hud) {
    waiting_hud::release(HUD_, hud);
}
