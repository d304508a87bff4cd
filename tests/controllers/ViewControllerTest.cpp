#include "ControllerTestSupport.h"

#include "Platform/Foundation/Log.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UITabBarItem.h"

namespace controllers_test {
namespace {

using ViewController = ControllersTest;

// A list controller that sits in its owner's interface file, as the paged lists do.
class EmbeddedList : public Screen {
public:
    using Screen::Screen;
    std::string className() const override { return "EmbeddedList"; }
};

// The owner: outlets for its title label and its list, both from the file.
class Owner : public Screen {
public:
    using Screen::Screen;
    std::string className() const override { return "OwnerScreen"; }
    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override {
        if (name == "titleLabel") return (label = std::dynamic_pointer_cast<UILabel>(value)) != nullptr;
        if (name == "list") return (list = std::dynamic_pointer_cast<EmbeddedList>(value)) != nullptr;
        return Screen::setOutlet(name, value);
    }
    void viewDidLoad() override {
        // What the owner's viewDidLoad relies on: the embedded list is loaded already.
        listWasLoaded = list && list->isViewLoaded();
        Screen::viewDidLoad();
    }
    std::shared_ptr<UILabel> label;
    std::shared_ptr<EmbeddedList> list;
    bool listWasLoaded = false;
};

const char* kOwnerNib = R"({"objects": [
  {"class": "UIView", "outlet": "view", "frame": [0, 0, 320, 460], "subviews": [
     {"class": "UILabel", "outlet": "titleLabel", "frame": [10, 10, 300, 20], "properties": {"text": "标题"}},
     {"class": "UIView", "id": "listArea", "frame": [0, 40, 320, 420]}
  ]},
  {"class": "EmbeddedList", "outlet": "list", "connections": {"view": "#listArea"}}
]})";

TEST_F(ViewController, LoadsItsInterfaceFileWithEmbeddedControllersReadyFirst) {
    Journal embeddedJournal;
    NibLoader::registerClass("EmbeddedList", [&](const nlohmann::ordered_json&) {
        return std::make_shared<EmbeddedList>("list", embeddedJournal);
    });
    writeNib("OwnerScreen", kOwnerNib);
    auto owner = std::make_shared<Owner>("owner", journal);
    EXPECT_FALSE(owner->isViewLoaded());

    auto view = owner->view();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->frame(), CGRectMake(0, 0, 320, 460));
    ASSERT_TRUE(owner->label);
    EXPECT_EQ(owner->label->text(), "标题");
    ASSERT_TRUE(owner->list);
    EXPECT_TRUE(owner->listWasLoaded);
    EXPECT_EQ(embeddedJournal.take(), std::vector<std::string>{"list.didLoad"});
    EXPECT_EQ(journal.take(), std::vector<std::string>{"owner.didLoad"});
    EXPECT_EQ(owner->view(), view); // loaded once
    EXPECT_TRUE(journal.take().empty());

    // Touches climb from the view to its controller, and from the controller to the view's superview.
    EXPECT_EQ(view->nextResponder(), owner);
    window->setRootViewController(owner);
    EXPECT_EQ(owner->nextResponder(), window);
    EXPECT_EQ(owner->list->viewIfLoaded()->nextResponder(), owner->list);

    // On screen and off again: only the owner hears of it.
    window->setRootViewController(nullptr);
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"owner.willAppear", "owner.didAppear", "owner.willDisappear",
                                                        "owner.didDisappear"}));
    EXPECT_TRUE(embeddedJournal.take().empty());
}

TEST_F(ViewController, ViewSourcesAndTheirFailures) {
    // No file named after the class: an empty view below the status bar.
    auto plain = screen("plain", journal);
    EXPECT_EQ(plain->view()->frame(), CGRectMake(0, 20, 320, 460));
    EXPECT_EQ(journal.take(), std::vector<std::string>{"plain.didLoad"});

    // initWithNibName picks the file.
    writeNib("Named", R"({"objects": [{"class": "UIView", "outlet": "view", "frame": [0, 0, 100, 50]}]})");
    auto named = std::make_shared<Screen>("named", journal, "Named");
    EXPECT_EQ(named->nibName(), "Named");
    EXPECT_EQ(named->view()->frame(), CGRectMake(0, 0, 100, 50));

    // A named file that is missing, or a broken one, is reported and leaves an empty view: the screen still works.
    tarvel::log::Capture log;
    auto missing = std::make_shared<Screen>("missing", journal, "NoSuchFile");
    EXPECT_TRUE(missing->view());
    EXPECT_TRUE(log.contains("NoSuchFile"));
    writeNib("Broken", R"({"objects": [{"class": "NoSuchClass"}]})");
    auto broken = std::make_shared<Screen>("broken", journal, "Broken");
    EXPECT_TRUE(broken->view());
    EXPECT_TRUE(log.contains("NoSuchClass"));
    writeNib("NoOutlet", R"({"objects": [{"class": "UIView", "frame": [0, 0, 10, 10]}]})");
    auto noOutlet = std::make_shared<Screen>("noOutlet", journal, "NoOutlet");
    EXPECT_EQ(noOutlet->view()->frame(), CGRectMake(0, 0, 10, 10));
    EXPECT_TRUE(log.contains("connects no \"view\""));

    // Unloading and loading again runs viewDidLoad again.
    journal.take();
    plain->setView(nullptr);
    EXPECT_FALSE(plain->isViewLoaded());
    plain->view();
    EXPECT_EQ(journal.take(), std::vector<std::string>{"plain.didLoad"});
}

TEST_F(ViewController, TitleFeedsTheBarsAndRotationIsPortraitOnly) {
    auto s = screen("s", journal);
    s->tabBarItem()->setTitle("首页");
    s->setTitle("Tarvel论坛");
    EXPECT_EQ(s->navigationItem()->title(), "Tarvel论坛");
    EXPECT_EQ(s->tabBarItem()->title(), "首页"); // a tab title of its own stays
    auto t = screen("t", journal);
    t->setTitle("信息");
    EXPECT_EQ(t->tabBarItem()->title(), "信息");

    EXPECT_TRUE(s->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientationPortrait));
    for (auto o : {UIInterfaceOrientationPortraitUpsideDown, UIInterfaceOrientationLandscapeLeft,
                   UIInterfaceOrientationLandscapeRight})
        EXPECT_FALSE(s->shouldAutorotateToInterfaceOrientation(o));
}

TEST_F(ViewController, RootViewFillsTheWindowBelowTheStatusBarUnderLaterViews) {
    auto overlay = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480));
    window->addSubview(overlay); // a start-up view laid over the window first
    auto root = screen("root", journal);
    window->setRootViewController(root);
    EXPECT_EQ(root->view()->frame(), CGRectMake(0, 20, 320, 460));
    ASSERT_EQ(window->subviews().size(), 2u);
    EXPECT_EQ(window->subviews().front(), root->view());
    EXPECT_EQ(window->subviews().back(), overlay);

    UIApplication::sharedApplication().setStatusBarHidden(true);
    EXPECT_EQ(root->view()->frame(), CGRectMake(0, 0, 320, 480));
    UIApplication::sharedApplication().setStatusBarHidden(false);
    EXPECT_EQ(root->view()->frame(), CGRectMake(0, 20, 320, 460));

    // A root given to a window before it shows hears of it when the window is made visible.
    auto later = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    auto other = screen("other", journal);
    journal.take();
    later->setRootViewController(other);
    EXPECT_EQ(journal.take(), std::vector<std::string>{"other.didLoad"});
    later->makeKeyAndVisible();
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"other.willAppear", "other.didAppear"}));
    window->makeKeyAndVisible();
}

} // namespace
} // namespace controllers_test
