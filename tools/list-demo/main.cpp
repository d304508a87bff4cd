// A demo of the paging list: the newest threads of the sample forum, twenty a page, in a list that is pulled
// down to reload and pulled up for the next page. Run the sample forum first and hand its root to --server.

#include "Classes/Beans/Thread.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableCell.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableController.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/UI/HostHooks.h"
#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIWindow.h"

#include <iostream>
#include <memory>
#include <string>

namespace {

// Used both as the list's page size and as the count each request asks for; the two must agree for
// the paging to add up.
constexpr int kPageSize = 20;
constexpr float kRowHeight = 60;

// One thread: its subject, then the author and the counts.
class ListDemoCell : public ZBTableCell, public NibConnectable {
public:
    std::string className() const override { return "ListDemoCell"; }
    // Connects the two labels by the names the nib gives them; any other name answers false.
    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override {
        if (name == "subjectLabel")
            subject_ = std::dynamic_pointer_cast<UILabel>(value);
        else if (name == "detailLabel")
            detail_ = std::dynamic_pointer_cast<UILabel>(value);
        else
            return false;
        return true;
    }
    void reloadContent(const std::shared_ptr<ZBTableBean>& bean) override {
        ZBTableCell::reloadContent(bean);
        auto thread = std::dynamic_pointer_cast<Thread>(bean);
        // Nothing is written unless the bean is a Thread and both labels are connected.
        if (!thread || !subject_ || !detail_) return;
        // idx() counts from 0, so the first row reads "1. ".
        subject_->setText(std::to_string(thread->idx() + 1) + ". " + thread->subject());
        detail_->setText(thread->author() + " | 查看 " + thread->view_num() + " 回复 " + thread->reply_num());
    }

private:
    std::shared_ptr<UILabel> subject_, detail_;
};

// The newest threads, page by page.
class DemoThreadList : public ZBTableController {
public:
    std::string className() const override { return "DemoThreadList"; }
    // The list is handed to the network manager as the receiver of its requests, so it signs off
    // here. The test covers a list that outlives the manager.
    ~DemoThreadList() override {
        if (gNetworkManager) gNetworkManager->unregistNetwork(this);
    }
    void loadView() override {
        // The table starts at 64, below 20 points of status bar and a title bar of 44, and 416
        // more fill the window's 480.
        auto table = std::make_shared<UITableView>(CGRectMake(0, 64, 320, 416));
        setTableView(table);
    }
    void viewDidLoad() override {
        ZBTableController::viewDidLoad();
        setCellNibName("ListDemoCell");
        setPagemax(kPageSize);
        const auto black = UIColor::blackColor();
        refreshHeaderView()->resetLabelColor(black, UIImage::imageNamed("blackArrow.png"),
                                             UIActivityIndicatorViewStyleGray);
        refreshFooterView()->resetLabelColor(black, UIImage::imageNamed("blackArrowUp.png"),
                                             UIActivityIndicatorViewStyleGray);
    }
    bool refreshAction() override { return send(0); }
    // page() is one ahead of the number sent: at 2 this asks for page 1, which the sample forum
    // answers with threads 20 to 39.
    bool moreAction() override { return send(static_cast<int>(page()) - 1); }
    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override {
        // Until the beans measure themselves, every row of the demo is one height.
        if (header && header->data().isBeans())
            for (auto& bean : header->data().beans())
                if (auto row = std::dynamic_pointer_cast<ZBTableBean>(bean); row && row->height() <= 0)
                    row->setHeight(kRowHeight);
        // The base class gets the beans last, with their heights already set.
        ZBTableController::networkFinished(header);
    }

private:
    bool send(int page) {
        // shared_from_this() needs an owning shared_ptr, so the list has to be created with
        // make_shared, as build() does.
        auto self = std::dynamic_pointer_cast<NetworkProtocol>(shared_from_this());
        gNetworkManager->getThreadListByType("new", page, kPageSize, std::nullopt, false, self);
        return true;
    }
};

// The screen: a title bar over the list; a failed load is shown in an alert.
class DemoScreen : public ZBTableDelegate {
public:
    void build() {
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
        window->setBackgroundColor(UIColor::whiteColor());
        auto bar = std::make_shared<UILabel>(CGRectMake(0, 20, 320, 44));
        bar->setText("最新帖子");
        bar->setTextAlignment(NSTextAlignmentCenter);
        bar->setTextColor(UIColor::whiteColor());
        bar->setBackgroundColor(UIColor::colorWithRed(34 / 255.0, 125 / 255.0, 169 / 255.0, 1));
        list = std::make_shared<DemoThreadList>();
        // self must be set before build() runs, or the list would get no delegate.
        list->setDelg(std::dynamic_pointer_cast<ZBTableDelegate>(self.lock()));
        window->addSubview(list->view());
        // Added after the list, so the bar is drawn on top of it.
        window->addSubview(bar);
        window->makeKeyAndVisible();
        list->refreshManually();
    }
    void tableLoadDone(bool success, const NetworkData& data) override {
        if (success) return;
        UIAlertView::initWithTitle("提示", data.text(), nullptr, "确定")->show();
    }

    // Weak, since a shared_ptr to itself would keep the screen alive after main() resets it.
    std::weak_ptr<DemoScreen> self;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<DemoThreadList> list;
};

} // namespace

int main(int argc, char** argv) {
    tarvel::host::HostOptions options;
    std::string error;
    if (!tarvel::host::parseHostOptions(argc, argv, options, &error)) {
        std::cerr << "list-demo: " << error << "\n";
        return 2;
    }
    std::string server;
    for (size_t i = 0; i < options.rest.size(); ++i) {
        // "--server" as the last word has no value and falls through to the usage text.
        if (options.rest[i] == "--server" && i + 1 < options.rest.size()) {
            server = options.rest[++i];
        } else {
            std::cerr << "usage: list-demo [--server ROOT] [--headless] [--script FILE] [--out DIR] [--scale N]\n";
            return 2;
        }
    }
    // Without --server the root already in the settings stays in use.
    if (!server.empty()) tarvel::Settings::shared().set("forumRoot", server);
    NibLoader::setSearchFolder(LIST_DEMO_INTERFACES);
    // Registered before the screen is built, as the list names this cell in setCellNibName().
    NibLoader::registerViewClass<ListDemoCell>("ListDemoCell");
    gNetworkManager = std::make_shared<TRNetworkManager>();

    auto screen = std::make_shared<DemoScreen>();
    screen->self = screen;
    tarvel::host::setStatusBarStyle(tarvel::host::StatusBarStyle::BlackOpaque);
    // The callback captures screen by reference, which stays valid until runHost() returns.
    const int status = tarvel::host::runHost(options, [&] { screen->build(); });
    // The screen goes first: the list's destructor still calls the network manager.
    screen.reset();
    gNetworkManager.reset();
    return status;
}
