/*
 * Presents the photo picker and the message composer on a real view controller in a window, and
 * checks what their delegates are told. Each test presents a controller, lets the loop settle,
 * acts by a tap or a direct call, and settles again before looking at the result. Time comes from
 * a manual clock, so presentation and dismissal move on only when a test advances it. What was
 * picked or composed is also kept in records shared by the whole process, which SetUp clears.
 */
#include "DeviceTestSupport.h"
#include "Platform/Device/MFMessageComposeViewController.h"
#include "Platform/Device/UIImagePickerController.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIApplication.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIWindow.h"

namespace {

// A screen in a window that presents the stand-ins the way the client's screens do.
class StandInScreensTest : public DeviceTest {
protected:
    // The manual clock goes in before the window and presenter exist, so whatever they schedule is
    // timed by it.
    void SetUp() override {
        DeviceTest::SetUp();
        tarvel::RunLoop::main().setClock(std::make_shared<tarvel::ManualClock>());
        UIApplication::sharedApplication().resetForTests();
        ImagePickerModel::resetRecord();
        MessageComposeModel::resetRecords();
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
        window->makeKeyAndVisible();
        presenter = std::make_shared<UIViewController>();
        window->setRootViewController(presenter);
    }
    // The presenter is detached before the window is let go, and the application is reset only
    // after that. The manual clock is taken out last, so later tests do not inherit it.
    void TearDown() override {
        window->setRootViewController(nullptr);
        window.reset();
        UIApplication::sharedApplication().resetForTests();
        tarvel::RunLoop::main().setClock(nullptr);
        DeviceTest::TearDown();
    }
    // Advances the manual clock by 1 and lets the loop do the work due by then; no real time has
    // to pass.
    void settle() { tarvel::RunLoop::main().advance(1); }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIViewController> presenter;
};

// Notes what the picker reports. After a pick it is the delegate that dismisses the picker; after
// a cancel its return value decides who does.
struct PickerDelegate : UIImagePickerControllerDelegate {
    std::vector<UIImagePickerMediaInfo> picks;
    bool takesCancel = false;
    int cancels = 0;
    void didFinishPickingMediaWithInfo(UIImagePickerController* picker, const UIImagePickerMediaInfo& info) override {
        picks.push_back(info);
        picker->dismissModalViewControllerAnimated(false);
    }
    // True means the delegate deals with the cancel itself, so the picker stays up. This one
    // deliberately leaves it there, so that the test can see the difference.
    bool imagePickerControllerDidCancel(UIImagePickerController*) override {
        ++cancels;
        return takesCancel;
    }
};

TEST_F(StandInScreensTest, PickerOffersTheAlbumAndHandsOverTheCentreSquare) {
    // The two pictures differ in width, so the original's width of 40 below proves that the first
    // thumbnail stands for the first one saved.
    ASSERT_TRUE(PhotoAlbum::save(solidPicture(40, 20)));
    ASSERT_TRUE(PhotoAlbum::save(solidPicture(10, 10)));
    EXPECT_FALSE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType::Camera));

    auto picker = UIImagePickerController::create();
    picker->setAllowsEditing(true);
    auto delegate = std::make_shared<PickerDelegate>();
    picker->setPickerDelegate(delegate);
    presenter->presentModalViewController(picker, false);
    settle();
    EXPECT_EQ(picker->photoCount(), 2u);

    // The grid's first thumbnail is a real button.
    auto thumb =
        std::dynamic_pointer_cast<UIButton>(picker->topViewController()->view()->subviews().at(0)->subviews().at(0));
    // The cast gives null for any other kind of view, so this also checks the view tree: the grid
    // is the first subview and the thumbnail its first child.
    ASSERT_TRUE(thumb);
    // tapAt wants a point in the window. Converting to a null view gives window coordinates, and
    // (10, 10) lies a little inside the thumbnail's corner.
    window->tapAt(thumb->convertPointToView(CGPointMake(10, 10), nullptr));
    settle();
    ASSERT_EQ(delegate->picks.size(), 1u);
    ASSERT_TRUE(delegate->picks[0].editedImage);
    // The 40 x 20 original is not square, so equal sides can only come from the cut.
    EXPECT_EQ(delegate->picks[0].editedImage->size().width, delegate->picks[0].editedImage->size().height);
    EXPECT_EQ(delegate->picks[0].originalImage->size().width, 40);
    EXPECT_FALSE(presenter->modalViewController());

    EXPECT_FALSE(picker->pickPhotoAtIndex(9)); // out of range: nothing handed over
    // Still the one pick from the tap.
    EXPECT_EQ(delegate->picks.size(), 1u);
}

TEST_F(StandInScreensTest, PickerCancelDismissesItselfUnlessTheDelegateTakesIt) {
    for (bool takes : {false, true}) {
        auto picker = UIImagePickerController::create();
        auto delegate = std::make_shared<PickerDelegate>();
        delegate->takesCancel = takes;
        picker->setPickerDelegate(delegate);
        presenter->presentModalViewController(picker, false);
        settle();
        picker->cancel();
        settle();
        EXPECT_EQ(delegate->cancels, 1);
        // The picker is still presented exactly when the delegate took the cancel: false expects
        // no modal controller, true expects one.
        EXPECT_EQ(presenter->modalViewController() != nullptr, takes) << "delegate takes the cancel: " << takes;
        // Clears the picker that the second pass leaves up. After the first pass there is nothing
        // to dismiss, and the call must put up with that.
        presenter->dismissModalViewControllerAnimated(false);
        settle();
    }
}

// Collects every result it is given, so a second report would show in the count. It also dismisses
// the composer, as the client's delegate is expected to.
struct ComposeDelegate : MFMessageComposeViewControllerDelegate {
    std::vector<MessageComposeResult> results;
    void didFinishWithResult(MFMessageComposeViewController* controller, MessageComposeResult result) override {
        results.push_back(result);
        controller->dismissModalViewControllerAnimated(false);
    }
};

TEST_F(StandInScreensTest, ComposerRecordsOneOutcomeAndSendsNothing) {
    const struct {
        MessageComposeResult result;
    } cases[] = {{MessageComposeResult::Sent}, {MessageComposeResult::Cancelled}, {MessageComposeResult::Failed}};
    for (const auto& c : cases) {
        // The records are shared, so without this the second pass would find two entries where one
        // is expected.
        MessageComposeModel::resetRecords();
        auto composer = MFMessageComposeViewController::create();
        auto delegate = std::make_shared<ComposeDelegate>();
        composer->setMessageComposeDelegate(delegate);
        composer->setBody("推荐你也下载使用");
        composer->setRecipients({"13800000000"});
        presenter->presentModalViewController(composer, false);
        settle();
        composer->finish(c.result);
        // For Cancelled and Failed a second report would also carry a different result; for Sent
        // only the counts of one can reveal it.
        composer->finish(MessageComposeResult::Sent); // a second press changes nothing
        settle();
        ASSERT_EQ(delegate->results.size(), 1u);
        EXPECT_EQ(delegate->results[0], c.result);
        auto records = MessageComposeModel::records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].body, "推荐你也下载使用");
        EXPECT_EQ(records[0].recipients, std::vector<std::string>{"13800000000"});
        EXPECT_EQ(records[0].result, c.result);
        // The delegate's dismissal has gone through, which leaves the presenter free for the next
        // pass.
        EXPECT_FALSE(presenter->modalViewController());
    }
}

} // namespace
