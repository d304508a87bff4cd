#pragma once

#include "Classes/UI/writer/QuickPostingViewController.h"
#include "Classes/ZBLibrary/Managers/NetworkProtocol.h"
#include "Platform/Device/UIImagePickerController.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIPickerView.h"
#include "Platform/UI/UITextField.h"
#include "Platform/UI/UITextView.h"
#include "Platform/UI/UIViewController.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

class Forum;
class PlaceHolderTextView;
class Thread;
class UIBarButtonItem;
class UIButton;
class UIControl;
class UIImage;
class UIImageView;
class UILabel;
class UIScrollView;
class UIView;
struct NSNotification;

// The composer of new threads (mode 0, interface file "WriterNewThread"), replies (1, "WriterReply") and quotes
// (2, "WriterQuote"): subject (new threads, at most 40 UTF-16 units), board and category, body text with
// emoticons, up to three pictures uploaded as they are picked, and "发送". Openers:
//
//     auto w = std::make_shared<WriterViewController>(WriterViewController::kReplyNib);
//     w->setMode(1);
//     w->setThread(thread);
//     nav->pushViewController(w, true);
//
// It is opened only while a member is logged in (the openers check the login and the posting right).
class WriterViewController : public UIViewController,
                             public UIImagePickerControllerDelegate,
                             public UINavigationControllerDelegate,
                             public UITextViewDelegate,
                             public UIAlertViewDelegate,
                             public UIPickerViewDelegate,
                             public UIPickerViewDataSource,
                             public UITextFieldDelegate,
                             public NetworkProtocol,
                             public QuickPostDelegate {
public:
    static constexpr const char* kNewThreadNib = "WriterNewThread";
    static constexpr const char* kReplyNib = "WriterReply";
    static constexpr const char* kQuoteNib = "WriterQuote";
    static constexpr size_t kSubjectLimit = 40;
    static constexpr size_t kMaxPictures = 3;
    static constexpr int kEmoticonCount = 69;
    static constexpr CGFloat kDefaultKeyboardHeight = 216;

    // initWithNibName: one of the three names above. Hides the tab bar while pushed.
    explicit WriterViewController(std::string nibName);
    ~WriterViewController() override;
    std::string className() const override { return "WriterViewController"; }

    // The title the mode (and, for a new thread, the board) gives.
    std::string modeTitle() const;

    // --- life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;
    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;
    UIControl::Action actionNamed(const std::string& name) override;

    // --- subject limit
    void textFieldDidChange(const NSNotification& note);
    bool shouldChangeCharactersInRange(UITextField* textField, NSRange range,
                                       const std::string& replacementString) override;
    void showKeyborad();

    // --- pictures, emoticons, the bar
    void menuAction(UIControl* sender);
    void didFinishPickingMediaWithInfo(UIImagePickerController* picker, const UIImagePickerMediaInfo& info) override;
    // The picked picture (after the member's editing): scaled by the upload quality and uploaded.
    void imagePickerDidFinishPickingImage(const std::shared_ptr<UIImage>& image);
    void keyboardWillShow(const NSNotification& note);
    void loadFaces();
    void faceAction(UIControl* sender);
    void keyboardAction(UIControl* sender);
    void deleteThumbAction(UIControl* sender);
    void reloadThumbs();
    void willShowViewController(UINavigationController* nav, const std::shared_ptr<UIViewController>& vc,
                                bool animated) override;

    // The code and picture name of emoticon `tag` (0..68); empty for any other tag.
    static std::string emoticonCode(int tag);
    static std::string emoticonPicture(int tag);
    // The largest side and JPEG quality of an upload quality setting (outside 0..2 counts as 1).
    struct UploadQuality {
        CGFloat side;
        double jpegQuality;
    };
    static UploadQuality uploadQuality(int setting);

    // --- board and category
    void typeAction(UIControl* sender);
    void tagAction(UIControl* sender);
    void showPicker();
    void hidePicker();
    void hidePickerMask(UIControl* sender);
    void confirmPicker(UIControl* sender);
    void cancelPicker(UIControl* sender);
    void didSelectForum(QuickPostingViewController* view, const std::shared_ptr<Forum>& forum) override;

    int numberOfComponentsInPickerView(UIPickerView* pickerView) override;
    int numberOfRowsInComponent(UIPickerView* pickerView, int component) override;
    std::string titleForRow(UIPickerView* pickerView, int row, int component) override;
    void didSelectRow(UIPickerView* pickerView, int row, int component) override;

    // --- publishing
    void send();
    bool textViewShouldBeginEditing(UITextView* textView) override;
    void textViewDidChange(UITextView* textView) override;
    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override;
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;
    void delayPop();
    void didDismissWithButtonIndex(UIAlertView* alertView, int buttonIndex) override;

    // --- fields
    unsigned mode() const { return mode_; }
    void setMode(unsigned mode) { mode_ = mode; }
    const std::shared_ptr<Forum>& forum() const { return forum_; }
    void setForum(const std::shared_ptr<Forum>& forum) { forum_ = forum; }
    const std::shared_ptr<Thread>& thread() const { return thread_; }
    void setThread(const std::shared_ptr<Thread>& thread) { thread_ = thread; }
    const std::string& pid() const { return pid_; }
    void setPid(std::string pid) { pid_ = std::move(pid); }

    const std::shared_ptr<UILabel>& typeLabel() const { return typeLabel_; }
    const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<UIButton>& typeBtn() const { return typeBtn_; }
    const std::shared_ptr<UIButton>& tagBtn() const { return tagBtn_; }
    const std::shared_ptr<UITextField>& subject() const { return subject_; }
    const std::shared_ptr<PlaceHolderTextView>& content() const { return content_; }
    const std::shared_ptr<UIView>& menuContainer() const { return menuContainer_; }
    const std::shared_ptr<UIButton>& cameraBtn() const { return cameraBtn_; }
    const std::shared_ptr<UIButton>& picBtn() const { return picBtn_; }
    const std::shared_ptr<UIButton>& faceBtn() const { return faceBtn_; }
    const std::shared_ptr<UIButton>& keyboardBtn() const { return keyboardBtn_; }
    const std::shared_ptr<UIView>& maskContainer() const { return maskContainer_; }
    const std::shared_ptr<UIImageView>& loadingBg() const { return loadingBg_; }
    const std::shared_ptr<UIScrollView>& faceContainer() const { return faceContainer_; }
    const std::shared_ptr<UIScrollView>& thumbContainer() const { return thumbContainer_; }
    const std::shared_ptr<UIBarButtonItem>& sendBtn() const { return sendBtn_; }
    const std::shared_ptr<UIPickerView>& picker() const { return picker_; }
    const std::shared_ptr<UIButton>& pickerMask() const { return pickerMask_; }
    const std::shared_ptr<UIView>& pickerContainer() const { return pickerContainer_; }
    const std::shared_ptr<UILabel>& limitLb() const { return limitLb_; }
    const std::optional<std::string>& selectedTagId() const { return selectedTagId_; }
    const std::optional<std::string>& tmpTagId() const { return tmpTagId_; }
    const std::string& tmpForumTitle() const { return tmpForumTitle_; }
    std::shared_ptr<Forum> tmpForum() const { return tmpForum_.lock(); }
    const std::vector<std::shared_ptr<Forum>>& recomForums() const { return recomForums_; }
    const std::vector<nlohmann::ordered_json>& recomTags() const { return recomTags_; }
    const nlohmann::ordered_json& thumbDatas() const { return thumbDatas_; }
    const std::vector<std::shared_ptr<UIImageView>>& thumbViews() const { return thumbViews_; }
    const std::vector<std::shared_ptr<UIButton>>& thumbBtns() const { return thumbBtns_; }
    bool faceMode() const { return faceMode_; }
    bool boardMode() const { return boardMode_; }
    bool isPublishing() const { return publishing_; }
    // Uploads sent and not answered yet.
    size_t uploadsUnderWay() const { return uploads_.size(); }

private:
    std::string placeholderText() const;
    std::string statPage() const;
    // What the subject shows changed: the counter and "发送".
    void subjectChanged();
    // A selection in the category picker; `component` 0 is the first column.
    void selectPickerRow(int row, int component);
    // The categories of a board, "无分类" for one without.
    static std::vector<nlohmann::ordered_json> tagsOf(const std::shared_ptr<Forum>& forum);
    void slidePicker(bool up);
    void placeBar(CGFloat y, double duration);
    // Whether the thumbnail strip and a line of the body both fit above a bar at `barY`.
    bool stripFits(CGFloat barY) const;
    // The strip shown or not and the body's height, for a bar at `barY`.
    void fitBodyAbove(CGFloat barY);
    void showMask(bool shown);

    unsigned mode_ = 0;
    std::shared_ptr<Forum> forum_;
    std::shared_ptr<Thread> thread_;
    std::string pid_;

    std::shared_ptr<UILabel> typeLabel_, titleLabel_, limitLb_;
    std::string typeStr_, typeId_;
    std::shared_ptr<UIButton> typeBtn_, tagBtn_, cameraBtn_, picBtn_, faceBtn_, keyboardBtn_, pickerMask_;
    std::shared_ptr<UITextField> subject_;
    std::shared_ptr<PlaceHolderTextView> content_;
    std::shared_ptr<UIView> menuContainer_, maskContainer_, pickerContainer_;
    std::shared_ptr<UIImageView> loadingBg_, previewImageView_;
    std::shared_ptr<UIScrollView> faceContainer_, thumbContainer_;
    std::shared_ptr<UIImage> uploadImage_;
    std::shared_ptr<UIBarButtonItem> sendBtn_;
    std::shared_ptr<UIPickerView> picker_;
    std::optional<std::string> selectedTagId_;
    std::shared_ptr<UIImagePickerController> imagePickerController_;
    nlohmann::ordered_json thumbDatas_ = nlohmann::ordered_json::array();
    std::vector<std::shared_ptr<UIImageView>> thumbViews_;
    std::vector<std::shared_ptr<UIButton>> thumbBtns_;
    std::vector<std::shared_ptr<Forum>> recomForums_;
    std::vector<nlohmann::ordered_json> recomTags_;
    std::string tmpForumTitle_;
    std::optional<std::string> tmpTagId_;
    bool faceMode_ = false;
    std::weak_ptr<Forum> tmpForum_;
    bool boardMode_ = false;

    bool publishing_ = false;
    // The field that had the keyboard when publishing began (compared only, never called through).
    const UIResponder* editingBeforePublish_ = nullptr;
    // Each upload keeps its own picture until its reply comes (keyed by the request).
    std::map<const NetworkHeader*, std::shared_ptr<UIImage>> uploads_;
    // The keyboard's last height: the emoticon panel takes its place.
    CGFloat lastKeyboardHeight_ = kDefaultKeyboardHeight;
};
