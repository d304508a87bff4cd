/*
 * Checks that NibLoader turns a JSON description of a view tree into live objects wired to an
 * owner. The tests hand the loader JSON text or a file name together with an Owner, which supplies
 * outlets and actions by name, and the result carries either objects or an error string. The
 * fixture registers Badge first because the JSON in kScreen names that class. kScreen feeds both
 * the text test and the file test, so a change to it affects both.
 */
#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIWindow.h"
#include "UiTestClock.h"

#include <filesystem>
#include <fstream>

namespace {

// An owner with two outlets and one action, as a screen would have.
class Owner : public UIResponder, public NibConnectable, public UITableViewDataSource {
public:
    // The outlets own their views, so a view that held its owner strongly in return would form a
    // cycle and neither would be freed.
    std::shared_ptr<UILabel> titleLabel;
    std::shared_ptr<UIButton> sendButton;
    std::shared_ptr<UITableView> table;
    int sends = 0;

    // Returns whether the stored pointer is non-null, so false covers both an unknown name and an
    // object of the wrong type: a label offered as "sendButton" casts to null. A failed cast also
    // clears what the outlet held before.
    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override {
        if (name == "titleLabel") return bool(titleLabel = std::dynamic_pointer_cast<UILabel>(value));
        if (name == "sendButton") return bool(sendButton = std::dynamic_pointer_cast<UIButton>(value));
        if (name == "table") return bool(table = std::dynamic_pointer_cast<UITableView>(value));
        return false;
    }
    // The closure captures a bare this and so does not keep the owner alive, which the expiry
    // check in the first test depends on. A null action marks the name as unknown, as for "fly:"
    // in the error cases.
    UIControl::Action actionNamed(const std::string& name) override {
        if (name == "send:") return [this](UIControl*, UIEvent*) { ++sends; };
        return nullptr;
    }
    int numberOfRowsInSection(UITableView*, int) override { return 3; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView*, NSIndexPath) override {
        return std::make_shared<UITableViewCell>();
    }
};

// A screen's own view class with a setting of its own.
class Badge : public UIView {
public:
    std::string className() const override { return "Badge"; }
    // Set only by awakeFromNib, so it shows whether the loader made that call.
    bool awoke = false;
    void awakeFromNib() override { awoke = true; }
};

// Order matters here: the first test takes Badge as the last subview of root, and finds "second"
// as the last top-level object.
const char* kScreen = R"({
  "objects": [
    {"class": "UIView", "id": "root", "frame": [0, 0, 320, 480], "autoresizing": ["flexibleWidth", "flexibleHeight"],
     "properties": {"backgroundColor": "#F0F0F0"},
     "subviews": [
       {"class": "UILabel", "outlet": "titleLabel", "frame": [10, 10, 300, 30],
        "properties": {"text": "版块", "font": {"size": 17, "bold": true}, "textColor": [34, 125, 169],
                       "textAlignment": "center", "tag": 5}},
       {"class": "UIButton", "outlet": "sendButton", "frame": [10, 50, 80, 30],
        "properties": {"title": {"normal": "发送", "highlighted": "发送中"}, "titleColor": "white",
                       "buttonType": "roundedRect"},
        "actions": [{"event": "touchUpInside", "action": "send:"}]},
       {"class": "UITableView", "outlet": "table", "frame": [0, 100, 320, 380],
        "properties": {"style": "grouped", "rowHeight": 60, "separatorStyle": "none"},
        "connections": {"dataSource": "owner"}},
       {"class": "Badge", "id": "badge", "frame": [280, 10, 30, 30], "properties": {"hidden": true}}
     ]},
    {"class": "UIView", "id": "second"}
  ]
})";

class NibLoading : public UiTest {
protected:
    // Without the registration "Badge" would be refused as an unknown class, as "UIFancyView" is
    // below. A new Owner for each test starts with empty outlets and a zero count.
    void SetUp() override {
        UiTest::SetUp();
        NibLoader::registerViewClass<Badge>("Badge");
        owner = std::make_shared<Owner>();
    }
    std::shared_ptr<Owner> owner;
};

TEST_F(NibLoading, BuildsTheTreeBindsOutletsActionsAndConnections) {
    auto result = NibLoader::loadNibFromText(kScreen, owner);
    ASSERT_TRUE(result) << result.error;
    // The list holds just the top-level objects, "root" and "second"; the four subviews hang under
    // root.
    ASSERT_EQ(result.objects.size(), 2u);
    auto root = std::dynamic_pointer_cast<UIView>(result.objects[0]);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->identifier(), "root");
    EXPECT_EQ(result.last<UIView>()->identifier(), "second");
    ASSERT_TRUE(owner->titleLabel && owner->sendButton && owner->table);
    EXPECT_EQ(owner->titleLabel->text(), "版块");
    EXPECT_EQ(owner->titleLabel->superview(), root);
    EXPECT_EQ(root->viewWithTag(5), owner->titleLabel);
    EXPECT_TRUE(owner->titleLabel->font()->isBold());
    EXPECT_EQ(owner->sendButton->buttonType(), UIButtonTypeRoundedRect);
    EXPECT_EQ(owner->sendButton->titleForState(UIControlStateHighlighted), "发送中");
    EXPECT_EQ(owner->table->style(), UITableViewStyleGrouped);
    // "owner" in the connections stands for the object passed to the load, whereas ids in the file
    // are written with a leading #, as in the "#missing" case.
    EXPECT_EQ(owner->table->dataSource(), owner);
    // The cast succeeds only if the registered class was built, not a plain UIView.
    auto badge = std::dynamic_pointer_cast<Badge>(root->subviews().back());
    ASSERT_TRUE(badge);
    EXPECT_TRUE(badge->awoke);
    EXPECT_TRUE(badge->isHidden());

    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    window->addSubview(root);
    // The button covers x 10 to 90 and y 50 to 80, so this point is its centre.
    window->tapAt({50, 65});
    EXPECT_EQ(owner->sends, 1);
    // The controls do not keep their owner alive.
    std::weak_ptr<Owner> weak = owner;
    owner.reset();
    EXPECT_TRUE(weak.expired());
    window->tapAt({50, 65});
}

TEST_F(NibLoading, ErrorsNameWhatIsWrong) {
    struct Case {
        const char* text;
        // A fragment the error has to contain; the wording around it may change without breaking
        // the test.
        const char* mentions;
    };
    const Case cases[] = {
        {"{not json", "not valid JSON"},
        {R"({"objects": [{"class": "UIFancyView"}]})", "unknown class \"UIFancyView\""},
        {R"({"objects": [{"class": "UILabel", "outlet": "nope"}]})", "no outlet \"nope\""},
        {R"({"objects": [{"class": "UIButton", "actions": [{"action": "fly:"}]}]})", "no action \"fly:\""},
        {R"({"objects": [{"class": "UILabel", "properties": {"colour": "red"}}]})", "unknown property \"colour\""},
        {R"({"objects": [{"class": "UILabel", "properties": {"textColor": "mauve"}}]})", "not a colour"},
        {R"({"objects": [{"class": "UIView", "frame": [1, 2]}]})", "[x, y, width, height]"},
        {R"({"objects": [{"class": "UIButton", "connections": {"delegate": "#missing"}}]})", "no object with id"},
        {R"({"views": []})", "\"objects\" list"},
    };
    for (const auto& c : cases) {
        auto result = NibLoader::loadNibFromText(c.text, owner, "Broken");
        EXPECT_FALSE(result) << c.text;
        // A failed load hands back no objects, even when the fault lies in one property of a view
        // of a known class.
        EXPECT_TRUE(result.objects.empty());
        EXPECT_NE(result.error.find(c.mentions), std::string::npos) << result.error;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // check.
        EXPECT_EQ(result.error.rfind("Broken: ", 0), 0u) << "the file is named";
    }
}

TEST_F(NibLoading, FilesComeFromTheInterfacesFolderByNameOnly) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("tarvel-nib-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is loaded.
    std::ofstream(dir / "Screen.json") << kScreen;
    NibLoader::setSearchFolder(dir);
    auto ok = NibLoader::loadNibNamed("Screen", owner);
    // EXPECT rather than ASSERT lets a failing test still reach the cleanup at its end.
    EXPECT_TRUE(ok) << ok.error;
    auto missing = NibLoader::loadNibNamed("Nothing", owner);
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("no interface file"), std::string::npos);
    auto escape = NibLoader::loadNibNamed("../Screen", owner);
    EXPECT_FALSE(escape);
    // The search folder is static state of NibLoader and would otherwise still name the removed
    // folder when later tests run.
    NibLoader::setSearchFolder({});
    std::filesystem::remove_all(dir);
}

} // namespace

namespace {

// A view tree nested far past the depth limit is refused before it is parsed or built level by level.
TEST_F(NibLoading, DeeplyNestedFileIsRefused) {
    std::string text = R"({"objects": [)";
    for (int i = 0; i < 20000; ++i)
        text += R"({"class": "UIView", "subviews": [)";
    for (int i = 0; i < 20000; ++i)
        text += "]}";
    // Closes the "objects" list and the outer object. With as many closings as openings the text
    // is well-formed JSON, so depth is the one ground for refusing it.
    text += "]}";
    auto result = NibLoader::loadNibFromText(text, owner, "Deep");
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("nested more than 128 levels"), std::string::npos) << result.error;
}

} // namespace
