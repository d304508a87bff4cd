// The profile editor against the sample forum with xiaoming logged in: the bio rules, "保存", the avatar from
// the photo library, what a save sends and what it changes, the keyboard, and leaving with changes.

#include "MemberTestSupport.h"

#include "Classes/ZBLibrary/Components/view/ZBFadeImageView.h"
#include "Classes/ZBLibrary/Managers/ZBFileManager.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Platform/Device/PhotoAlbum.h"
#include "Platform/Device/UIImagePickerController.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIActionSheet.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationBar.h"
#include "Platform/UI/UITabBarController.h"
#include "Platform/UI/UITextView.h"

#include <httplib.h>

namespace {

using member_test::MemberTest;
using member_test::param;

// Opens the profile editor, edits the bio or picks a picture, saves or leaves, and compares the
// editor with the logged-in user, the user centre beneath it and the request the forum logged.
// Tests of the editor alone hand it a bio and a picture; tests of saving go through the centre,
// whose profile and avatar must be in before the editor opens. Lengths and selections count UTF-16
// units, as the limit of 100 does, so an emoji takes two. Replies need waiting for, and settle()
// then lets the screens finish sliding.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

class Editor : public MemberTest {
protected:
    // The bio and the picture are handed in before the push, so the screen has them when it first
    // appears. No user centre lies beneath this editor.
    std::shared_ptr<EditUserInfoViewController> openEditor(const std::string& bio) {
        auto editor = std::make_shared<EditUserInfoViewController>();
        editor->setIndroStr(bio);
        editor->setAvatarImage(UIImage::imageNamed("default_header@2x.png"));
        push(editor);
        return editor;
    }
    // The centre, its profile in and its avatar cached, then its editor.
    std::shared_ptr<EditUserInfoViewController> openFromCentre(std::shared_ptr<UserCenterViewController>& centre) {
        // Handed back through the parameter, so that a test can look at the centre again once the
        // editor has left.
        centre = openOwnCentre();
        // The label starts as the bare caption; anything else in it means the profile has arrived.
        waitFor([&] { return centre->locationLb()->text() != "所在地区:"; });
        waitFor([&] { return centre->avataImageView()->loadFinished() || cachedAvatar().has_value(); });
        settle();
        centre->editUserInfo();
        settle();
        // Null when something other than the editor is on top, which is why the callers assert the
        // result.
        return std::dynamic_pointer_cast<EditUserInfoViewController>(top());
    }
    // The cached file is named by a hash of the avatar's address alone. A new picture at the same
    // address would be hidden by the old file, so a save has to remove it. Gives nullopt when
    // there is no such file.
    std::optional<std::filesystem::path> cachedAvatar() const {
        const auto file = std::filesystem::path(ZBImageManager::sharedInstance()->fileManager().getCachedImagePath()) /
                          ZBUtil::hashString(gLoginUser->avatar_url());
        if (std::filesystem::exists(file)) return file;
        return std::nullopt;
    }
    // The photo library holds one picture; the sheet's "手机相册" opens it and the picture is picked.
    void pickPicture(const std::shared_ptr<EditUserInfoViewController>& editor) {
        // Filled when empty only, so that later picks find a photo at index 0 without adding
        // another.
        if (PhotoAlbum::photos().empty()) {
            auto photo = UIImage::imageNamed("bg_guide1.png");
            ASSERT_TRUE(PhotoAlbum::save(photo ? photo : UIImage::transparentImageOfSize({400, 300})));
        }
        editor->changeAvatar();
        auto sheet = UIActionSheet::topSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->title(), "上传头像");
        ASSERT_TRUE(sheet->pressButtonWithTitle("手机相册"));
        settle();
        // The tab bar controller presents the picker, not the editor, so it is looked for there,
        // and must be gone from there after the pick.
        auto picker = std::dynamic_pointer_cast<UIImagePickerController>(delegate->tabBarController()->modalViewController());
        ASSERT_TRUE(picker);
        EXPECT_TRUE(picker->allowsEditing());
        ASSERT_TRUE(picker->pickPhotoAtIndex(0));
        EXPECT_TRUE(CGColorEqualToColor(picker->navigationBar()->tintColor(),
                                        UIColor::colorWithRed(80 / 255.0, 180 / 255.0, 210 / 255.0, 1)));
        settle();
        EXPECT_FALSE(delegate->tabBarController()->modalViewController());
    }
    bool saveAndWait(const std::shared_ptr<EditUserInfoViewController>& editor) {
        editor->saveUserInfo();
        const bool ended = waitFor([&] { return !editor->isLoading(); });
        settle();
        return ended;
    }
};

// The room for new text is 100 less the whole text before the edit, selection included: 95 units
// with 10 selected leave room for 5, so 5 of the 30 pasted go in and 85 stay, 90 in all. A pair
// that does not fit whole is left out: 99 units leave room for 1, half an emoji, so nothing goes
// in; 96 leave 4, two emoji of three. A single selected unit is the exception: "xyz" over one of
// 100 gives 102.
TEST_F(Editor, BioEditsKeepTheLimitAndNeverSplitACharacter) {
    const std::string emoji = "😀"; // two UTF-16 units
    struct Case {
        const char* what;
        std::string start;
        // Location and length in UTF-16 units: 98 letters and an emoji put the end at 100.
        NSRange selection;
        std::optional<std::string> typed; // nullopt: backspace
        std::string expected;
    } cases[] = {
        {"typing into a full bio is refused", std::string(100, 'a'), {100, 0}, "b", std::string(100, 'a')},
        {"one unit deleted from a full bio", std::string(100, 'a'), {100, 0}, std::nullopt, std::string(99, 'a')},
        {"30 pasted into 90 gives 10", std::string(90, 'a'), {90, 0}, std::string(30, 'b'),
         std::string(90, 'a') + std::string(10, 'b')},
        {"an emoji deleted from a full bio", std::string(98, 'a') + emoji, {100, 0}, std::nullopt, std::string(98, 'a')},
        {"a cut never splits a pair", std::string(99, 'a'), {99, 0}, emoji + "b", std::string(99, 'a')},
        {"a cut keeps whole pairs", std::string(96, 'a'), {96, 0}, repeat(emoji, 3), std::string(96, 'a') + repeat(emoji, 2)},
        {"one selected unit replaced by anything", std::string(100, 'a'), {0, 1}, "xyz", "xyz" + std::string(99, 'a')},
        {"a selection deleted from a full bio", std::string(100, 'a'), {10, 20}, std::nullopt, std::string(80, 'a')},
        {"a paste over a selection fits what the text leaves", std::string(95, 'a'), {0, 10}, std::string(30, 'b'),
         std::string(5, 'b') + std::string(85, 'a')},
    };
    auto editor = openEditor("");
    auto text = editor->indroText();
    ASSERT_TRUE(text->isFirstResponder());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        text->setText(c.start);
        // Called by hand after the text is set from code, so that the counter and the button start
        // from this case's text.
        editor->textViewDidChange(text.get());
        // Set after the text, since the range refers to the new one.
        text->setSelectedRange(c.selection);
        if (c.typed)
            text->insertText(*c.typed);
        else
            text->deleteBackward();
        EXPECT_EQ(text->text(), c.expected);
        // Half of a surrogate pair has no valid UTF-8 form, so a split emoji would fail here.
        EXPECT_TRUE(tarvel::text::isValidUtf8(text->text()));
        // The counter may go below zero: the 102 units of the "xyz" case show as -2.
        EXPECT_EQ(editor->miLabel()->text(),
                  std::to_string(100 - static_cast<int>(tarvel::text::utf16Length(text->text()))));
    }
}

TEST_F(Editor, SaveFollowsTheTextAndAPickedPicture) {
    auto editor = openEditor("abc");
    auto save = editor->rightBtn();
    auto text = editor->indroText();
    EXPECT_EQ(editor->title(), "编辑资料");
    EXPECT_EQ(save->title(), "保存");
    EXPECT_FALSE(save->isEnabled());
    // 100 - 3 units of "abc".
    EXPECT_EQ(editor->miLabel()->text(), "97");
    EXPECT_EQ(text->layer()->cornerRadius(), 5);
    EXPECT_EQ(text->layer()->borderWidth(), 1);
    text->setSelectedRange({3, 0});
    text->insertText("d");
    EXPECT_TRUE(save->isEnabled());
    text->deleteBackward();
    // The button compares the text with the bio handed in; it does not remember that something was
    // typed. "abcd" turns it on, and back at "abc" it is off again.
    EXPECT_FALSE(save->isEnabled());
    // Leaving without changes asks nothing.
    pickPicture(editor);
    EXPECT_TRUE(save->isEnabled());
    ASSERT_TRUE(editor->selectedImage());
    // The picked photo is brought to 160 x 160 whatever its own size, and the avatar button shows
    // that same image.
    EXPECT_EQ(editor->selectedImage()->size(), (CGSize{160, 160}));
    EXPECT_EQ(editor->avatarBtn()->backgroundImageForState(UIControlStateNormal), editor->selectedImage());
    // Typing a change and typing it back keeps the picture to save.
    text->insertText("x");
    text->deleteBackward();
    EXPECT_EQ(text->text(), "abc");
    EXPECT_TRUE(save->isEnabled());

    // The camera is not there.
    editor->changeAvatar();
    ASSERT_TRUE(UIActionSheet::topSheet()->pressButtonWithTitle("拍照"));
    auto alert = UIAlertView::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "相机不可用");
    // Closed here, because the checks below look at the topmost alert.
    alert->pressButtonWithTitle("OK");

    // Leaving with changes asks first.
    editor->backBtnAction();
    alert = UIAlertView::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "确定要放弃保存吗？");
    // "取消" keeps the editor and its edits, so the same question can be asked again below and
    // answered the other way.
    ASSERT_TRUE(alert->pressButtonWithTitle("取消"));
    settle();
    EXPECT_EQ(top(), editor);
    editor->backBtnAction();
    ASSERT_TRUE(UIAlertView::topAlert()->pressButtonWithTitle("确定"));
    settle();
    EXPECT_NE(top(), editor);

    // A handed-in bio over the limit counts below zero; unchanged, back leaves at once.
    auto longer = openEditor(std::string(113, 'a'));
    // 100 - 113 = -13: a bio handed in is not cut to the limit. Being too long does not count as a
    // change either, so leaving asks nothing.
    EXPECT_EQ(longer->miLabel()->text(), "-13");
    longer->backBtnAction();
    EXPECT_FALSE(UIAlertView::topAlert());
    settle();
    EXPECT_NE(top(), longer);
}

// The bio and its counter fill the room above the keyboard, the counter in its own place below the text, so a bio
// that fills the box (a handed-in one over the limit, or typed) never runs under it.
TEST_F(Editor, TheKeyboardLeavesTheAvatarAndTheCounterInView) {
    // The first bio has 8 units, so its counter shows 92. The second has 22 x 5 + 1 = 111 and
    // shows -11.
    for (const std::string& bio : {std::string("爱吃爱玩的本地人"), repeat("长长的简介", 22) + "多"}) {
        auto editor = openEditor(bio);
        EXPECT_EQ(editor->currentKeyBoardHeight(), 216u);
        const CGRect text = editor->indroText()->frame();
        const CGRect counter = editor->miLabel()->frame();
        // The view under the bar is 416 high and the keyboard takes 216, which leaves 200; the
        // counter ends 4 above that, at 196.
        EXPECT_DOUBLE_EQ(counter.origin.y + counter.size.height, 416 - 216 - 4) << "the counter at the bottom";
        EXPECT_LE(text.origin.y + text.size.height, counter.origin.y) << "the text ends above the counter";
        EXPECT_GT(text.size.height, 60);
        // All of it above the keyboard's top (y 264 on the screen, 200 in the view under the bar).
        EXPECT_LE(editor->avatarBtn()->frame().origin.y + editor->avatarBtn()->frame().size.height, 200);
        EXPECT_EQ(editor->miLabel()->text(), std::to_string(100 - static_cast<int>(tarvel::text::utf16Length(bio))));
        // Counted in bytes, which is enough to tell the two apart: 8 characters of 3 bytes make
        // 24, 111 make 333.
        if (bio.size() > 100) {
            // Content taller than the box shows that this bio really reaches the bottom edge,
            // where it could meet the counter.
            EXPECT_GT(editor->indroText()->contentSize().height, text.size.height) << "the bio fills the box";
            shoot("editor-keyboard-full");
        } else {
            shoot("editor-keyboard");
        }
        back();
    }
}

TEST_F(Editor, ASaveSendsOnlyWhatChangedAndTheUserCentreShowsIt) {
    struct Case {
        const char* what;
        bool bio, picture;
    } cases[] = {{"bio only", true, false}, {"picture only", false, true}, {"both", true, true}};
    // A plain client beside the program's own, so that the picture is read from the forum and not
    // from the image cache.
    httplib::Client files("127.0.0.1", forum->port());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<UserCenterViewController> centre;
        auto editor = openFromCentre(centre);
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->indroStr(), gLoginUser->bio());
        const auto oldAvatar = cachedAvatar();
        // It has to be there before the save, or its absence afterwards would prove nothing.
        ASSERT_TRUE(oldAvatar);
        // Read anew for each case, because the saves add up: "bio only" appends one "!", and
        // "both" appends a second to the bio already saved.
        const std::string newBio = gLoginUser->bio() + "!";
        if (c.bio) {
            // The caret goes to the end in UTF-16 units; the byte length would lie past the end of
            // a Chinese bio.
            editor->indroText()->setSelectedRange({tarvel::text::utf16Length(editor->indroText()->text()), 0});
            editor->indroText()->insertText("!");
        }
        if (c.picture) pickPicture(editor);
        forum->clearRequests();
        // The delay of 0.1 s keeps the save under way long enough to see its progress text. The
        // fault applies once, to this save.
        forum->setFault({{"method", "user.updateUserInfo"}, {"delay", 0.1}, {"times", 1}});
        editor->saveUserInfo();
        ASSERT_TRUE(editor->HUD());
        EXPECT_EQ(editor->HUD()->labelText(), "正在更新...");
        ASSERT_TRUE(waitFor([&] { return !editor->isLoading(); }));
        settle();

        auto sent = forum->requests("user.updateUserInfo");
        ASSERT_EQ(sent.size(), 1u);
        // An unchanged bio is not sent at all, not even empty, and without a picked picture the
        // request carries no file.
        EXPECT_EQ(param(sent[0], "bio"), c.bio ? newBio : "<absent>");
        const auto& parts = sent[0]["files"];
        EXPECT_EQ(parts.is_array() && !parts.empty(), c.picture);
        // Left 0.1 s after the reply, the user centre showing what was saved.
        EXPECT_EQ(top(), centre);
        // Holds for the bio-only save too: the cached file goes after a save whether or not a
        // picture was sent.
        EXPECT_FALSE(cachedAvatar()) << "the old picture is dropped";
        if (c.bio) {
            EXPECT_EQ(gLoginUser->bio(), newBio);
            EXPECT_EQ(centre->indroLb()->text(), newBio);
        }
        if (c.picture) {
            EXPECT_EQ(centre->avataImageView()->image()->size(), (CGSize{160, 160}));
            // The forum serves the new picture, a 160 x 160 JPEG, at the address the member had.
            auto path = gLoginUser->avatar_url().substr(forum->root().size() - 1);
            auto res = files.Get(path);
            ASSERT_TRUE(res);
            ASSERT_GE(res->body.size(), 2u);
            // FF D8 opens a JPEG. The cast is needed because a plain char holding FF can be
            // negative and would not equal 255.
            EXPECT_EQ(static_cast<unsigned char>(res->body[0]), 0xFF);
            EXPECT_EQ(static_cast<unsigned char>(res->body[1]), 0xD8);
            auto served = UIImage::imageWithData(res->body);
            ASSERT_TRUE(served);
            EXPECT_EQ(served->size(), (CGSize{160, 160}));
        }
        shoot(std::string("editor-saved-") + (c.bio ? "bio" : "") + (c.picture ? "picture" : ""));
        back();
    }
}

TEST_F(Editor, AFailedSaveKeepsTheEdits) {
    std::shared_ptr<UserCenterViewController> centre;
    auto editor = openFromCentre(centre);
    ASSERT_TRUE(editor);
    const std::string bio = gLoginUser->bio();
    editor->indroText()->setSelectedRange({0, 0});
    editor->indroText()->insertText("新");
    // The reply arrives but its body "0" means the save was refused; the delay of 1 s leaves time
    // for the checks made while it is under way.
    forum->setFault({{"method", "user.updateUserInfo"}, {"body", "0"}, {"delay", 1}});
    ASSERT_TRUE(editor->indroText()->isFirstResponder());
    ASSERT_TRUE(driver->tap("保存"));
    // While it saves the bio has given up the keyboard: nothing typed now is left out of what is saved.
    ASSERT_TRUE(editor->isLoading());
    EXPECT_FALSE(editor->indroText()->isFirstResponder());
    // No field has the keyboard, so the typed text finds no taker.
    EXPECT_FALSE(driver->type("再"));
    ASSERT_TRUE(waitFor([&] { return !editor->isLoading(); }));
    settle();
    EXPECT_TRUE(editor->indroText()->isFirstResponder()) << "the bio takes the keyboard again";
    auto alert = UIAlertView::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_FALSE(alert->title());
    EXPECT_EQ(alert->message(), "更新资料失败！");
    alert->pressButtonWithTitle("OK");
    // An accepted save leaves the editor 0.1 s after the reply; a whole second shows that a
    // refused one does not.
    driver->step(1);
    EXPECT_EQ(top(), editor);
    EXPECT_EQ(editor->indroText()->text(), "新" + bio);
    EXPECT_TRUE(editor->rightBtn()->isEnabled());
    // The logged-in user takes the new bio only from an accepted save, so after a refusal the edit
    // lives in the text box alone.
    EXPECT_EQ(gLoginUser->bio(), bio);
}

// A save begun with the keyboard already down brings no keyboard up when it fails.
TEST_F(Editor, AFailedSaveGivesTheKeyboardBackOnlyToABioThatHadIt) {
    std::shared_ptr<UserCenterViewController> centre;
    auto editor = openFromCentre(centre);
    ASSERT_TRUE(editor);
    editor->indroText()->setSelectedRange({0, 0});
    editor->indroText()->insertText("新");
    // The keyboard is given up before the save, where the test above still has it up. The edit
    // stays, so "保存" can be tapped.
    editor->indroText()->resignFirstResponder();
    forum->setFault({{"method", "user.updateUserInfo"}, {"body", "0"}});
    ASSERT_TRUE(driver->tap("保存"));
    ASSERT_TRUE(waitFor([&] { return !editor->isLoading(); }));
    settle();
    // The editor gives the keyboard back as it was when the save began, so here it stays down
    // although the save failed.
    EXPECT_FALSE(editor->indroText()->isFirstResponder());
    auto alert = UIAlertView::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "更新资料失败！");
    alert->pressButtonWithTitle("OK");
}

} // namespace
