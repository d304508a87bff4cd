/*
 * Runs the compose screen for a new thread (mode 0), a reply (1) or a reply with a quote (2). The
 * picker writes pending tmp values, which count once confirmPicker copies them; a board from the
 * chooser counts at once. send() checks the input, locks the screen with publishing_ and passes
 * text, ids and uploaded pictures to the network manager. Answers return through networkFinished
 * or networkFailed, sorted by request type. The layout hangs on the bar's position: placeBar moves
 * the bar, emoticon panel and picture strip together, and fitBodyAbove gives the body the rest.
 */
#include "Classes/UI/writer/WriterViewController.h"

#include "Classes/Beans/Forum.h"
#include "Classes/Beans/Thread.h"
#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/UI/Board/BoardCompose.h"
#include "Classes/UI/writer/PlaceHolderTextView.h"
#include "Classes/ZBLibrary/Components/view/ZBAlertView.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Classes/ZBStat/ZBStatPages.h"
#include "Platform/Device/UsageAnalytics.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UIKeyboard.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationBar.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UIView.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

// Compared with the header's reqType() in both network callbacks; an answer with another number is
// ignored there.
constexpr uint32_t kBoardListRequest = 138;
constexpr uint32_t kUploadRequest = 139;
constexpr uint32_t kPublishRequest = 140;
constexpr double kPickerSlide = 0.3;
// A thumbnail sits at y 7 and is 70 high, which leaves 7 below it: 7 + 70 + 7 = 84. A change here
// has to go with the frames in networkFinished and reloadThumbs.
constexpr CGFloat kThumbStripHeight = 84;
// The least of the body that stays in sight above the strip: one line of text.
constexpr CGFloat kBodyHeightUnderStrip = 30;
constexpr int kPublishedAlertTag = 1;

// The index is the button's tag, so the order decides which code and which picture a button gets.
// The bounds 35 and 34 in emoticonCode and emoticonPicture depend on the length of this table.
constexpr std::array<const char*, 35> kNamedEmoticons = {
    "em01", "em02", "em04", "em05", "em06", "em08", "em10", "em11", "em13", "em18", "em20", "em23",
    "em29", "em31", "em32", "em35", "em36", "em40", "em41", "em45", "em46", "em48", "em49", "em50",
    "em52", "em53", "em59", "em61", "em65", "em71", "em72", "em73", "em76", "em78", "em81"};

std::string joinTitle(const std::string& board, const std::string& category) {
    return board + " > " + category;
}

std::string tagText(const nlohmann::ordered_json& tag, const char* key) {
    return tarvel::text::jsonTextAt(tag, key);
}

// Assigns before it tests, so a value of the wrong type clears the field and returns false. The
// rest of the class therefore checks outlets for null before using them.
template <class T> bool bind(std::shared_ptr<T>& field, const std::shared_ptr<UIResponder>& value) {
    field = std::dynamic_pointer_cast<T>(value);
    return field != nullptr;
}

// With the default null delegate and tag 0 the notice has no effect when dismissed. Only the
// notice of a successful post passes a delegate, and its tag makes didDismissWithButtonIndex close
// the screen.
void showNotice(const std::string& message, const std::shared_ptr<UIAlertViewDelegate>& delegate = nullptr,
                int tag = 0, const std::string& title = "提示") {
    auto alert = UIAlertView::initWithTitle(title, message, delegate, std::string("确定"));
    alert->setTag(tag);
    alert->show();
}

} // namespace

WriterViewController::WriterViewController(std::string nibName) : UIViewController(std::move(nibName)) {
    setHidesBottomBarWhenPushed(true);
    // The body in the interface file is a PlaceHolderTextView, so the class has to be known by
    // name before the file is loaded; otherwise setOutlet could not cast the object to it.
    PlaceHolderTextView::registerNibClass();
}

WriterViewController::~WriterViewController() {
    // Observers go first: giving up the keyboard posts its notifications, which must not reach a screen that is
    // being destroyed.
    NSNotificationCenter::defaultCenter().removeObserver(this);
    // Drops the delayed keyboard and pop calls that were queued with this object as their owner.
    tarvel::RunLoop::main().cancelPerforms(this);
    if (subject_ && subject_->isFirstResponder()) subject_->resignFirstResponder();
    if (content_ && content_->isFirstResponder()) content_->resignFirstResponder();
    if (gNetworkManager) gNetworkManager->unregistNetwork(this);
}

std::string WriterViewController::modeTitle() const {
    if (mode_ == 1) return "回复";
    if (mode_ == 2) return "引用回复";
    // Reads the current forum_, so in quick posting the answer changes once a board is chosen. The
    // title on the screen does not follow, as viewDidLoad sets it once.
    return forum_ ? "板块发帖" : "快速发帖";
}

std::string WriterViewController::placeholderText() const {
    return mode_ == 0 ? "请填写主题内容" : "请填写回复内容";
}

std::string WriterViewController::statPage() const {
    // viewWillAppear and viewWillDisappear both ask here, so a page is ended under the name it was
    // started with as long as mode_ stays the same in between.
    if (mode_ == 1) return ZBStatPage::kWriterReply;
    if (mode_ == 2) return ZBStatPage::kWriterQuote;
    return ZBStatPage::kWriterNewThread;
}

// ---------------------------------------------------------------- interface file

bool WriterViewController::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    // The names must match the interface file letter for letter. A known name with an object of
    // the wrong type gives false; an unknown name goes on to the base class.
    if (name == "typeLabel") return bind(typeLabel_, value);
    if (name == "titleLabel") return bind(titleLabel_, value);
    if (name == "typeBtn") return bind(typeBtn_, value);
    if (name == "subject") return bind(subject_, value);
    if (name == "content") return bind(content_, value);
    if (name == "menuContainer") return bind(menuContainer_, value);
    if (name == "cameraBtn") return bind(cameraBtn_, value);
    if (name == "picBtn") return bind(picBtn_, value);
    if (name == "faceBtn") return bind(faceBtn_, value);
    if (name == "maskContainer") return bind(maskContainer_, value);
    if (name == "loadingBg") return bind(loadingBg_, value);
    if (name == "faceContainer") return bind(faceContainer_, value);
    if (name == "previewImageView") return bind(previewImageView_, value);
    if (name == "tagBtn") return bind(tagBtn_, value);
    if (name == "picker") return bind(picker_, value);
    if (name == "pickerMask") return bind(pickerMask_, value);
    if (name == "limitLb") return bind(limitLb_, value);
    if (name == "thumbContainer") return bind(thumbContainer_, value);
    if (name == "keyboardBtn") return bind(keyboardBtn_, value);
    if (name == "pickerContainer") return bind(pickerContainer_, value);
    return UIViewController::setOutlet(name, value);
}

UIControl::Action WriterViewController::actionNamed(const std::string& name) {
    // The controls live in this controller's view, so their actions hold it weakly; a strong
    // pointer would make the two keep each other alive.
    std::weak_ptr<UIResponder> weak = weak_from_this();
    // Turns a member function into a control action that looks the controller up at the time of
    // the tap and does nothing if it is gone.
    auto call = [weak](void (WriterViewController::*method)(UIControl*)) -> UIControl::Action {
        return [weak, method](UIControl* sender, UIEvent*) {
            if (auto self = std::dynamic_pointer_cast<WriterViewController>(weak.lock())) ((*self).*method)(sender);
        };
    };
    // The trailing colon is part of the name. A name not listed here gives a null action.
    if (name == "typeAction:") return call(&WriterViewController::typeAction);
    if (name == "tagAction:") return call(&WriterViewController::tagAction);
    if (name == "confirmPicker:") return call(&WriterViewController::confirmPicker);
    if (name == "cancelPicker:") return call(&WriterViewController::cancelPicker);
    if (name == "hidePickerMask:") return call(&WriterViewController::hidePickerMask);
    if (name == "menuAction:") return call(&WriterViewController::menuAction);
    if (name == "keyboardAction:") return call(&WriterViewController::keyboardAction);
    return nullptr;
}

// ---------------------------------------------------------------- life cycle

void WriterViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto self = std::dynamic_pointer_cast<WriterViewController>(shared_from_this());

    // thumbDatas_, thumbViews_ and thumbBtns_ run in parallel: index i is the same picture in the
    // three of them. They are reset together, and additions and removals must touch them together
    // too. The data starts as an array, not null, so a post without pictures passes [].
    thumbDatas_ = nlohmann::ordered_json::array();
    thumbViews_.clear();
    thumbBtns_.clear();
    recomForums_.clear();
    recomTags_.clear();

    if (subject_) subject_->setDelegate(self);
    if (content_) content_->setDelegate(self);

    // Mode 0 needs a board: either the caller gave one and the picker offers just its categories,
    // or the recommended boards are fetched and the picker gets a column for boards and one for
    // categories.
    if (mode_ == 0) {
        if (content_) content_->setPlaceholder(placeholderText());
        if (typeLabel_) typeLabel_->setText("请选择");
        if (limitLb_) limitLb_->setText(std::to_string(kSubjectLimit));
        if (forum_) {
            setTitle("板块发帖");
            // Fixes the picker's shape for the life of the screen. It records how the screen was
            // opened, and didSelectForum leaves it alone even though forum_ changes.
            boardMode_ = true;
            // The pending title the picker starts with. Confirming without turning the wheel shows
            // it while the tag id stays unset, so send() still asks for a category if the board
            // has real ones.
            tmpForumTitle_ = joinTitle(forum_->name(), "无分类");
            if (typeLabel_) typeLabel_->setText(tmpForumTitle_);
        } else {
            setTitle("快速发帖");
            boardMode_ = false;
            // Stays up until the board list answers: networkFinished dismisses it, or a failure
            // text takes its place.
            if (gAlert) gAlert->show(std::nullopt, nullptr);
            if (gNetworkManager) gNetworkManager->getRecommendedForumDelg(self);
        }
    } else {
        setTitle(mode_ == 1 ? "回复" : "引用回复");
        if (content_) content_->setPlaceholder(placeholderText());
        // A missing thread leaves just the prefix.
        if (titleLabel_) titleLabel_->setText("回复：" + (thread_ ? thread_->subject() : std::string()));
    }
    // The data source reloads the picker at once, so it is set once the mode knows its columns.
    if (picker_) {
        // The delegate goes first, since the reload that follows the data source needs titleForRow
        // to fill the rows.
        picker_->setDelegate(self);
        picker_->setDataSource(self);
    }

    if (loadingBg_)
        if (auto image = UIImage::imageNamed("bg_table_loading.png"))
            loadingBg_->setImage(image->stretchableImageWithLeftCapWidth(37, 25));

    auto& center = NSNotificationCenter::defaultCenter();
    // The view can be loaded again after viewDidUnload; without this the second pass would
    // register each observer twice.
    center.removeObserver(this);
    std::weak_ptr<WriterViewController> weak = self;
    // One notification covers the keyboard coming, going and changing height; keyboardWillShow
    // works out which from the end frame.
    center.addObserver(this, UIKeyboardWillChangeFrameNotification, [weak](const NSNotification& note) {
        if (auto s = weak.lock()) s->keyboardWillShow(note);
    });
    center.addObserver(this, UITextFieldTextDidChangeNotification, [weak](const NSNotification& note) {
        if (auto s = weak.lock()) s->textFieldDidChange(note);
    });
    // Gives the body the focus shortly after loading. The call is queued under this object, so the
    // destructor can cancel it, and the weak pointer covers the case that it runs late.
    tarvel::RunLoop::main().performAfter(
        0.2,
        [weak] {
            if (auto s = weak.lock()) s->showKeyborad();
        },
        this);

    loadFaces();

    sendBtn_ = UIBarButtonItem::initWithTitle("发送", UIBarButtonItemStyleBordered, nullptr, [weak](UIBarButtonItem*) {
        if (auto s = weak.lock()) s->send();
    });
    navigationItem()->setRightBarButtonItem(sendBtn_);
}

void WriterViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    if (pickerContainer_) {
        CGRect f = pickerContainer_->frame();
        // Parks the picker just below the lower edge, where slidePicker(true) fetches it from. It
        // happens on each appearance, so coming back from the modal chooser or image picker also
        // starts with the picker down.
        f.origin.y = view()->bounds().size.height;
        pickerContainer_->setFrame(f);
    }
    if (auto stat = ZBStat::sharedInstance()) stat->startPage(statPage());
    UsageAnalytics::beginLogPageView(statPage());
}

void WriterViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    if (auto stat = ZBStat::sharedInstance()) stat->endPage(statPage());
    UsageAnalytics::endLogPageView(statPage());
}

void WriterViewController::viewDidUnload() {
    UIViewController::viewDidUnload();
    // Releases the views alone. The chosen board, the tag ids and the mode stay, so a reloaded
    // view can be set up from them, and callbacks arriving meanwhile find null outlets and skip
    // them.
    typeLabel_.reset();
    titleLabel_.reset();
    typeBtn_.reset();
    subject_.reset();
    content_.reset();
    menuContainer_.reset();
    cameraBtn_.reset();
    picBtn_.reset();
    faceBtn_.reset();
    maskContainer_.reset();
    loadingBg_.reset();
    faceContainer_.reset();
    previewImageView_.reset();
    tagBtn_.reset();
    picker_.reset();
    pickerMask_.reset();
    limitLb_.reset();
    thumbContainer_.reset();
    keyboardBtn_.reset();
    pickerContainer_.reset();
}

void WriterViewController::showKeyborad() {
    if (content_) content_->becomeFirstResponder();
}

// ---------------------------------------------------------------- subject limit

bool WriterViewController::shouldChangeCharactersInRange(UITextField* textField, NSRange range,
                                                         const std::string& replacementString) {
    // Text fields other than the subject are not limited.
    if (!textField || textField != subject_.get()) return true;
    using namespace tarvel::text;
    const std::string& text = textField->text();
    // Ranges and the limit count UTF-16 units while the text is stored as UTF-8 bytes, so the sums
    // are done in units and turned into byte offsets just before the string is cut.
    const size_t length = utf16Length(text);
    // Clamping keeps the subtractions below from wrapping around: with 10 units of text, a range
    // at 8 of length 5 replaces 2 units and keeps 8.
    const size_t from16 = std::min(range.location, length);
    const size_t replaced = std::min(range.length, length - from16);
    const size_t kept = length - replaced;
    // What the text would be: the replaced range goes, the replacement comes.
    if (kept + utf16Length(replacementString) <= kSubjectLimit) return true;
    // Nothing more fits, so the edit is refused and the text stays as it was.
    if (kept >= kSubjectLimit) return false;
    // Too long: as much of the replacement as fits goes in, cut on a whole character.
    const std::string cut = utf16Prefix(replacementString, kSubjectLimit - kept);
    // For the text "中a", unit 1 is byte 3, as the first character takes three bytes. Using the
    // unit count as a byte offset would split it.
    const size_t from = byteOffsetOfUtf16(text, from16);
    const size_t to = byteOffsetOfUtf16(text, from16 + replaced);
    textField->setText(text.substr(0, from) + cut + text.substr(to));
    // Setting the text does not place the caret, so it is put right behind the inserted part. If 2
    // units are free and 5 are pasted at unit 4, the caret lands at 6.
    textField->setSelectedRange(NSRange{from16 + utf16Length(cut), 0});
    // Text set in code posts no change notification.
    subjectChanged();
    // The field has already been changed here; returning true would insert the replacement a
    // second time.
    return false;
}

void WriterViewController::textFieldDidChange(const NSNotification& note) {
    // The notification comes from whichever text field changed, so others are filtered out by
    // address.
    if (!subject_ || note.object != subject_.get()) return;
    // Second line of defence for the limit, for text that reached the field without being cut in
    // shouldChangeCharactersInRange.
    if (tarvel::text::utf16Length(subject_->text()) > kSubjectLimit)
        subject_->setText(tarvel::text::utf16Prefix(subject_->text(), kSubjectLimit));
    subjectChanged();
}

void WriterViewController::subjectChanged() {
    if (!subject_) return;
    const size_t length = tarvel::text::utf16Length(subject_->text());
    // While a post is on its way, "发送" stays off whatever is typed.
    if (sendBtn_) sendBtn_->setEnabled(length > 0 && !publishing_);
    // Signed numbers, because a subject longer than the limit must show as a negative count;
    // unsigned ones would wrap to a huge value.
    if (limitLb_)
        limitLb_->setText(std::to_string(static_cast<long long>(kSubjectLimit) - static_cast<long long>(length)));
}

// ---------------------------------------------------------------- body

bool WriterViewController::textViewShouldBeginEditing(UITextView*) {
    return true;
}

void WriterViewController::textViewDidChange(UITextView* textView) {
    if (!content_ || textView != content_.get()) return;
    // The label follows the text whichever comes first, this call or the change notification.
    content_->textChanged();
    // Order matters. textChanged does nothing while the placeholder is empty, so the call above
    // has to hide the label before the placeholder is cleared here.
    const std::string text = content_->text().empty() ? placeholderText() : std::string();
    content_->setPlaceholder(text);
    // Set directly, because the text view's layout writes the label just for a non-empty
    // placeholder and would leave the old words in it.
    if (auto label = content_->placeHolderLabel()) label->setText(text);
    if (content_->text().empty()) {
        // The label may have been hidden while the text was there: it shows again with the placeholder.
        content_->textChanged();
        content_->setNeedsDisplay();
    }
}

// ---------------------------------------------------------------- board and category

std::vector<nlohmann::ordered_json> WriterViewController::tagsOf(const std::shared_ptr<Forum>& forum) {
    // Gives the caller its own list. A board without categories gets one made-up entry with an
    // empty id, so the picker has a row to show; a null board gives an empty list.
    if (!forum) return {};
    auto tags = forum->tags();
    if (tags.empty()) tags.push_back(nlohmann::ordered_json{{"typeid", ""}, {"typename", "无分类"}});
    return tags;
}

int WriterViewController::numberOfComponentsInPickerView(UIPickerView*) {
    // Replies and quotes belong to an existing thread and choose no board, so the picker has no
    // columns. Board mode has categories alone, quick posting boards and their categories.
    if (mode_ != 0) return 0;
    return boardMode_ ? 1 : 2;
}

int WriterViewController::numberOfRowsInComponent(UIPickerView*, int component) {
    if (mode_ != 0) return 0;
    // Board mode reads the categories from forum_ on each call, whereas quick posting uses
    // recomTags_, which selectPickerRow refills whenever another board is taken.
    if (boardMode_) return component == 0 ? static_cast<int>(tagsOf(forum_).size()) : 0;
    if (component == 0) return static_cast<int>(recomForums_.size());
    if (component == 1) return static_cast<int>(recomTags_.size());
    return 0;
}

std::string WriterViewController::titleForRow(UIPickerView*, int row, int component) {
    // Rows and columns out of range give an empty title, as the lists can be replaced while the
    // picker is showing.
    if (row < 0 || mode_ != 0) return {};
    const auto r = static_cast<size_t>(row);
    if (boardMode_) {
        const auto tags = tagsOf(forum_);
        return component == 0 && r < tags.size() ? tagText(tags[r], "typename") : std::string();
    }
    if (component == 0) return r < recomForums_.size() ? recomForums_[r]->name() : std::string();
    if (component == 1) return r < recomTags_.size() ? tagText(recomTags_[r], "typename") : std::string();
    return {};
}

void WriterViewController::didSelectRow(UIPickerView*, int row, int component) {
    selectPickerRow(row, component);
}

void WriterViewController::selectPickerRow(int row, int component) {
    // Records a pending choice and leaves forum_ and selectedTagId_ alone; confirmPicker makes it
    // count, and cancelling leaves the post unchanged. Besides the picker, didSelectForum calls
    // this to put a board from the chooser into the pending state.
    if (row < 0 || mode_ != 0) return;
    const auto r = static_cast<size_t>(row);
    if (boardMode_) {
        // tmpForum_ is not touched in board mode, so confirming keeps forum_ and takes over just
        // the category.
        const auto tags = tagsOf(forum_);
        if (component != 0 || r >= tags.size()) return;
        tmpForumTitle_ = joinTitle(forum_->name(), tagText(tags[r], "typename"));
        tmpTagId_ = tagText(tags[r], "typeid");
        return;
    }
    if (component == 0) {
        // An empty column has no row to take.
        if (r >= recomForums_.size()) return;
        auto board = recomForums_[r];
        // Held weakly; recomForums_ is what keeps the board alive. When an entry there is
        // replaced, a new row has to be selected, or the pending board is lost.
        tmpForum_ = board;
        // The categories must be swapped before column 1 reloads, since its row count and titles
        // are read from recomTags_. The column then goes back to row 0, which matches the category
        // taken below.
        recomTags_ = tagsOf(board);
        if (picker_) {
            picker_->reloadComponent(1);
            picker_->selectRow(0, 1, false);
        }
        if (recomTags_.empty()) {
            tmpTagId_.reset();
            tmpForumTitle_ = joinTitle(board->name(), "无分类");
        } else {
            tmpForumTitle_ = joinTitle(board->name(), tagText(recomTags_.front(), "typename"));
            tmpTagId_ = tagText(recomTags_.front(), "typeid");
        }
    } else if (component == 1) {
        auto board = tmpForum_.lock();
        if (!board || r >= recomTags_.size()) return;
        // Read anew from the board and checked again, because its list may have become shorter
        // than the one the row came from.
        recomTags_ = tagsOf(board);
        if (r >= recomTags_.size()) return;
        tmpForumTitle_ = joinTitle(board->name(), tagText(recomTags_[r], "typename"));
        tmpTagId_ = tagText(recomTags_[r], "typeid");
    }
}

void WriterViewController::tagAction(UIControl*) {
    showPicker();
}

void WriterViewController::slidePicker(bool up) {
    if (!pickerContainer_) return;
    CGRect f = pickerContainer_->frame();
    const CGFloat height = view()->bounds().size.height;
    // In a view 416 high a container of 260 slides up to y 156; down means y 416, just out of
    // sight.
    f.origin.y = up ? height - f.size.height : height;
    UIView::beginAnimations(up ? "123" : "321");
    UIView::setAnimationCurve(UIViewAnimationCurveEaseIn);
    UIView::setAnimationDuration(kPickerSlide);
    pickerContainer_->setFrame(f);
    UIView::commitAnimations();
}

void WriterViewController::showPicker() {
    if (pickerMask_) pickerMask_->setHidden(false);
    // The keyboard has to go, as it would cover the picker at the lower edge.
    if (content_) content_->resignFirstResponder();
    if (subject_) subject_->resignFirstResponder();
    slidePicker(true);
}

void WriterViewController::hidePicker() {
    if (pickerMask_) pickerMask_->setHidden(true);
    // The focus goes to what is still to be filled in: the subject while it is empty, otherwise
    // the body.
    if (subject_ && subject_->text().empty())
        subject_->becomeFirstResponder();
    else if (content_)
        content_->becomeFirstResponder();
    slidePicker(false);
}

void WriterViewController::hidePickerMask(UIControl*) {
    hidePicker();
}

void WriterViewController::cancelPicker(UIControl*) {
    hidePicker();
}

void WriterViewController::confirmPicker(UIControl*) {
    // The lock fails in board mode and before a board list has arrived; forum_ then stays as it
    // is.
    if (auto board = tmpForum_.lock()) forum_ = board;
    if (typeLabel_) typeLabel_->setText(tmpForumTitle_);
    // Title and id come from the same pending choice, so what the label shows is what send()
    // passes on. A made-up category gives an id that is set but empty, which differs from no id at
    // all.
    selectedTagId_ = tmpTagId_;
    hidePicker();
}

void WriterViewController::typeAction(UIControl*) {
    auto nav = navigationController();
    if (!nav) return;
    auto chooser = std::make_shared<QuickPostingViewController>("QuickPostingViewController");
    chooser->setDelegate(std::dynamic_pointer_cast<WriterViewController>(shared_from_this()));
    chooser->setShowType(1);
    // The navigation controller around the chooser supplies the bar for its title and for the
    // cancel button that show type 1 adds.
    nav->presentModalViewController(UINavigationController::initWithRootViewController(chooser), true);
}

void WriterViewController::didSelectForum(QuickPostingViewController* chooser, const std::shared_ptr<Forum>& board) {
    if (board) {
        forum_ = board;
        // The chosen board becomes the picker's pending board, with its own categories: a category chosen for
        // another board must never go out with this board's id.
        selectedTagId_.reset();
        tmpTagId_.reset();
        if (boardMode_) {
            // Row 0 counts as chosen: the pending choice is the board's first category.
            if (picker_) {
                picker_->reloadAllComponents();
                picker_->selectRow(0, 0, false);
            }
            selectPickerRow(0, 0);
        } else {
            // Compared by id, as the chooser loads its own Forum objects and the same board is a
            // different object there.
            auto it = std::find_if(recomForums_.begin(), recomForums_.end(),
                                   [&](const std::shared_ptr<Forum>& f) { return f->fid() == board->fid(); });
            // A board missing from the list is put in front and selected at 0; one found at
            // position 3 is replaced there and selected at 3.
            size_t index = 0;
            if (it == recomForums_.end())
                recomForums_.insert(recomForums_.begin(), board);
            else {
                *it = board;
                index = static_cast<size_t>(it - recomForums_.begin());
            }
            if (picker_) {
                picker_->reloadComponent(0);
                picker_->selectRow(static_cast<int>(index), 0, false);
            }
            // Called directly so that the pending board, its categories and its title are set even
            // without a picker. It has to follow the change to the list, which it indexes.
            selectPickerRow(static_cast<int>(index), 0);
        }
        // Just the board's name, without a category: none has been confirmed for it yet, and
        // send() asks for one if the board has real categories.
        if (typeLabel_) typeLabel_->setText(board->name());
    }
    // The chooser closes even if no board was handed over.
    if (chooser) chooser->dismissModalViewControllerAnimated(true);
}

// ---------------------------------------------------------------- publishing

void WriterViewController::showMask(bool shown) {
    if (!maskContainer_) return;
    maskContainer_->setHidden(!shown);
    // The box sits in what the keyboard leaves of the screen (above the bar), where it can be seen.
    if (shown && loadingBg_ && menuContainer_) {
        // The shift is relative to where the box is now, so showing the mask again at the same bar
        // position moves nothing. With the bar at 372 and a box 100 high at y 50, the target is
        // 136 and the mask's subviews move by 86. A box taller than the space starts at 0.
        const CGFloat top = menuContainer_->frame().origin.y;
        const CGRect box = loadingBg_->frame();
        const CGFloat dy = std::max<CGFloat>(0, (top - box.size.height) / 2) - box.origin.y;
        for (auto& sub : maskContainer_->subviews()) {
            CGRect f = sub->frame();
            f.origin.y += dy;
            sub->setFrame(f);
        }
    }
}

void WriterViewController::send() {
    // Ignores a second tap while a post is under way, which would otherwise be published twice.
    if (publishing_) return;
    if (mode_ == 0) {
        if (!forum_) return showNotice("您还没有选择板块哦");
        const auto& tags = forum_->tags();
        // A board whose single category carries the name for "none" counts as having no
        // categories, so nobody is made to pick it.
        const bool onlyNone = tags.size() == 1 && tagText(tags.front(), "typename") == "无分类";
        if (!tags.empty() && !onlyNone && !selectedTagId_) return showNotice("您还没有选择分类哦");
        if (!subject_ || subject_->text().empty()) return showNotice("您还没有输入标题哦");
    }
    // Applies to the three modes, while the checks above are for new threads.
    if (!content_ || content_->text().empty()) return showNotice("您还没有输入内容哦");

    publishing_ = true;
    if (sendBtn_) sendBtn_->setEnabled(false);
    // The mask stops taps but not the keyboard: the field gives it up, so nothing typed now is left out of what
    // goes; it takes it again if the publication fails.
    editingBeforePublish_ = nullptr;
    // The field with the focus is remembered by address, so networkFailed can give the focus back.
    for (UIResponder* field : {static_cast<UIResponder*>(subject_.get()), static_cast<UIResponder*>(content_.get())})
        if (field && field->isFirstResponder()) {
            editingBeforePublish_ = field;
            field->resignFirstResponder();
        }
    showMask(true);
    if (!gNetworkManager) return;
    auto self = std::dynamic_pointer_cast<WriterViewController>(shared_from_this());
    using Opt = std::optional<std::string>;
    // The ids depend on the mode: a new thread sends the board's id, a reply the thread's, and a
    // quote the thread's plus that of the quoted post. The rest are left unset.
    const Opt tid = mode_ != 0 && thread_ ? Opt(thread_->tid()) : std::nullopt;
    const Opt fid = mode_ == 0 && forum_ ? Opt(forum_->fid()) : std::nullopt;
    const Opt pid = mode_ == 2 ? Opt(pid_) : std::nullopt;
    // The picture data goes along as the server returned it for each upload, in the order of the
    // thumbnails. Replies send an empty subject.
    gNetworkManager->addPostV_1_3(gLoginUser ? gLoginUser->uid() : std::string(), selectedTagId_,
                                  mode_ == 0 && subject_ ? subject_->text() : std::string(), content_->text(),
                                  thumbDatas_, tid, fid, pid, self);
}

void WriterViewController::networkFinished(const std::shared_ptr<NetworkHeader>& header) {
    if (!header) return;
    auto self = std::dynamic_pointer_cast<WriterViewController>(shared_from_this());
    switch (header->reqType()) {
    case kBoardListRequest: {
        auto boards = header->data().beansAs<Forum>();
        // An answer without boards is treated like a failure, since nothing could be posted; the
        // screen is left at once if it is on top.
        if (boards.empty()) {
            if (gAlert) gAlert->show(std::string("获取板块列表失败"), nullptr);
            if (auto nav = navigationController(); nav && nav->topViewController() == self)
                nav->popViewControllerAnimated(true);
            return;
        }
        if (gAlert) gAlert->dismiss();
        recomForums_ = std::move(boards);
        // The first board is pending with no category id. Confirming it unturned chooses that
        // board, and send() then asks for a category if it has real ones.
        tmpForum_ = recomForums_.front();
        tmpTagId_.reset();
        tmpForumTitle_ = joinTitle(recomForums_.front()->name(), "无分类");
        // Filled before the reload, because both columns read their rows during it.
        recomTags_ = tagsOf(recomForums_.front());
        if (picker_) picker_->reloadAllComponents();
        return;
    }
    case kUploadRequest: {
        if (gAlert) gAlert->dismiss();
        // The map links the finished request to the picture it sent, so answers may arrive in any
        // order. The entry goes once the answer is here, because menuAction counts what is left as
        // still under way.
        auto it = uploads_.find(header.get());
        std::shared_ptr<UIImage> image = it != uploads_.end() ? it->second : nullptr;
        if (it != uploads_.end()) uploads_.erase(it);
        thumbDatas_.push_back(header->data().json());
        const auto n = static_cast<CGFloat>(thumbViews_.size());
        // Thumbnails stand 80 apart: x is 10, 90 and 170 for the first three. The delete button
        // starts at 65, 145 and 225, over the upper right corner of its picture.
        auto thumb = std::make_shared<UIImageView>(CGRectMake(80 * n + 10, 7, 70, 70));
        // Scaled to twice the frame's 70 by 70.
        if (image) thumb->setImage(ZBUtil::imageByScalingAndCroppingForSize(CGSizeMake(140, 140), image, 1));
        auto remove = UIButton::buttonWithType(UIButtonTypeCustom);
        remove->setImage(UIImage::imageNamed("btn_delete_thumb.png"), UIControlStateNormal);
        remove->setFrame(CGRectMake(80 * (n + 1) - 15, -5, 30, 30));
        // The tag is the picture's index, which deleteThumbAction uses. It is taken before the
        // push below, while the size still equals the new index.
        remove->setTag(static_cast<int>(thumbViews_.size()));
        std::weak_ptr<WriterViewController> weak = self;
        remove->addTarget(
            [weak](UIControl* sender, UIEvent*) {
                if (auto s = weak.lock()) s->deleteThumbAction(sender);
            },
            UIControlEventTouchUpInside);
        if (thumbContainer_) {
            thumbContainer_->addSubview(thumb);
            thumbContainer_->addSubview(remove);
        }
        thumbViews_.push_back(thumb);
        thumbBtns_.push_back(remove);
        // Cleared before the field gives up the focus, as keyboardWillShow ignores frame changes
        // while it is set and the bar would not come down.
        faceMode_ = false;
        if (subject_ && subject_->isFirstResponder())
            subject_->resignFirstResponder();
        else if (content_ && content_->isFirstResponder())
            content_->resignFirstResponder();
        // Needed when no field had the focus: no keyboard notification follows then, and this call
        // is what makes the strip appear.
        if (menuContainer_) fitBodyAbove(menuContainer_->frame().origin.y);
        return;
    }
    case kPublishRequest: {
        // Unlocks the screen first. The field that was being edited is forgotten, since the screen
        // is about to close and needs no focus.
        publishing_ = false;
        editingBeforePublish_ = nullptr;
        showMask(false);
        if (sendBtn_) sendBtn_->setEnabled(true);
        // Posted before the alert shows: the board pages and the thread screen reload behind it.
        NSNotification note;
        note.name = board_compose::kAddedPostNotification;
        note.object = this;
        note.objectValue = header->data().text();
        // Listeners learn which thread was answered; for a new thread there is no thread id to
        // pass.
        if (mode_ != 0 && thread_) note.userInfo = nlohmann::ordered_json{{"tid", thread_->tid()}};
        NSNotificationCenter::defaultCenter().postNotification(note);
        // The tag leads from the alert's dismissal to delayPop, which closes this screen.
        showNotice("发布成功！", self, kPublishedAlertTag);
        return;
    }
    default:
        return;
    }
}

void WriterViewController::networkFailed(const std::shared_ptr<NetworkHeader>& header) {
    if (!header) return;
    auto self = std::dynamic_pointer_cast<WriterViewController>(shared_from_this());
    switch (header->reqType()) {
    case kBoardListRequest: {
        if (gAlert) gAlert->show(std::string("获取板块列表失败"), nullptr);
        std::weak_ptr<WriterViewController> weak = self;
        // The pause leaves the message readable before the screen goes. Like the keyboard call, it
        // is cancelled with this object.
        tarvel::RunLoop::main().performAfter(
            1.0,
            [weak] {
                if (auto s = weak.lock()) s->delayPop();
            },
            this);
        return;
    }
    case kUploadRequest:
        // Frees the slot: a failed upload must no longer count towards the picture limit.
        uploads_.erase(header.get());
        if (gAlert) gAlert->show(std::string("上传图片失败"), nullptr);
        return;
    case kPublishRequest:
        publishing_ = false;
        if (sendBtn_) sendBtn_->setEnabled(true);
        showMask(false);
        // Compared with the current outlets before use, because the remembered address is not an
        // owner and the fields may have been released since. The focus returns after the mask is
        // gone.
        if (editingBeforePublish_ == subject_.get() && subject_)
            subject_->becomeFirstResponder();
        else if (editingBeforePublish_ == content_.get() && content_)
            content_->becomeFirstResponder();
        editingBeforePublish_ = nullptr;
        showNotice("请稍后重试", nullptr, 0, "发布失败");
        return;
    default:
        return;
    }
}

void WriterViewController::delayPop() {
    // Only while this screen is the one shown: a late call never pops another screen.
    auto nav = navigationController();
    if (nav && nav->topViewController().get() == this) nav->popViewControllerAnimated(true);
}

void WriterViewController::didDismissWithButtonIndex(UIAlertView* alertView, int) {
    // Other alerts that name this screen as delegate leave it open.
    if (alertView && alertView->tag() == kPublishedAlertTag) delayPop();
}

// ---------------------------------------------------------------- pictures

WriterViewController::UploadQuality WriterViewController::uploadQuality(int setting) {
    // The longest side in pixels and the JPEG quality. An unknown setting gets the middle values,
    // 800 and 0.8.
    switch (setting) {
    case 0:
        return {1500, 0.9};
    case 2:
        return {500, 0.8};
    default:
        return {800, 0.8};
    }
}

void WriterViewController::menuAction(UIControl* sender) {
    if (!sender) return;
    if (sender == picBtn_.get() || sender == cameraBtn_.get()) {
        // Uploads under way count: each will add a picture.
        if (thumbDatas_.size() + uploads_.size() >= kMaxPictures) return showNotice("最多只能上传3张图片！");
        const auto source = sender == picBtn_.get() ? UIImagePickerControllerSourceType::PhotoLibrary
                                                     : UIImagePickerControllerSourceType::Camera;
        // For example a device without a camera: the tap then has no effect.
        if (!UIImagePickerController::isSourceTypeAvailable(source)) return;
        auto self = std::dynamic_pointer_cast<WriterViewController>(shared_from_this());
        imagePickerController_ = UIImagePickerController::create();
        imagePickerController_->setSourceType(source);
        imagePickerController_->setAllowsEditing(true);
        // Two roles for the same object: the picker delegate receives the chosen picture, while
        // the navigation delegate is told of each screen about to show and tints the bar in
        // willShowViewController.
        imagePickerController_->setPickerDelegate(self);
        imagePickerController_->setDelegate(self);
        presentModalViewController(imagePickerController_, true);
        return;
    }
    if (sender == faceBtn_.get()) {
        // The button toggles. Turning the panel off clears the flag before the body takes the
        // focus, so that keyboardWillShow places the bar for the returning keyboard.
        faceMode_ = !faceMode_;
        if (!faceMode_) {
            if (faceContainer_) faceContainer_->setHidden(true);
            if (content_) content_->becomeFirstResponder();
            return;
        }
        if (faceContainer_) faceContainer_->setHidden(false);
        // With the keyboard down the panel takes the place the keyboard had, so the bar goes up that far.
        if (menuContainer_) {
            // The half point allows for rounding when testing whether the bar is at the bottom. In
            // a view 416 high with a bar of 44 and a last keyboard of 216, the bar goes from 372
            // to 156. With the keyboard already up it stays put.
            const CGFloat height = view()->bounds().size.height;
            const CGFloat barHeight = menuContainer_->frame().size.height;
            if (menuContainer_->frame().origin.y >= height - barHeight - 0.5)
                placeBar(height - barHeight - lastKeyboardHeight_, 0.25);
        }
        // faceMode_ is set by now, so the keyboard's departure does not pull the bar down and the
        // panel shows in its place.
        if (content_) content_->resignFirstResponder();
    }
}

void WriterViewController::didFinishPickingMediaWithInfo(UIImagePickerController* picker,
                                                         const UIImagePickerMediaInfo& info) {
    // The edited picture wins; the original is used when no editing result came.
    auto image = info.editedImage ? info.editedImage : info.originalImage;
    if (image) imagePickerDidFinishPickingImage(image);
    if (picker) picker->dismissModalViewControllerAnimated(true);
}

void WriterViewController::imagePickerDidFinishPickingImage(const std::shared_ptr<UIImage>& image) {
    if (!image) return;
    const UploadQuality q = uploadQuality(gUploadPicQuality);
    const CGSize size = image->size();
    std::shared_ptr<UIImage> upload = image;
    // Large pictures alone are scaled. At the default setting 1600 by 1200 is reduced to fit an
    // 800 by 800 target, while 640 by 480 goes out in its own size.
    if (size.width > q.side || size.height > q.side)
        upload = ZBUtil::imageByScalingAndCroppingForSize(CGSizeMake(q.side, q.side), image, 1);
    if (!upload) return;
    const std::string data = UIImageJPEGRepresentation(upload, q.jpegQuality);
    // Encodes the picture a second time just to log its size before scaling.
    tarvel::log::info("origin:" + std::to_string(UIImageJPEGRepresentation(image, q.jpegQuality).size()));
    tarvel::log::info("compressed:" + std::to_string(data.size()));
    uploadImage_ = upload;
    if (gAlert) gAlert->show(std::nullopt, nullptr);
    if (!gNetworkManager) return;
    auto header = gNetworkManager->uploadThreadPic(data, std::dynamic_pointer_cast<WriterViewController>(shared_from_this()));
    // The header's address is the key under which networkFinished and networkFailed look the
    // picture up. No entry is made when no request was started.
    if (header) uploads_[header.get()] = upload;
    uploadImage_.reset();
}

void WriterViewController::deleteThumbAction(UIControl* sender) {
    if (!sender || sender->tag() < 0) return;
    const auto i = static_cast<size_t>(sender->tag());
    // The index must be valid in the three parallel lists before anything is removed, so a stale
    // tag cannot leave them out of step.
    if (i >= thumbViews_.size() || i >= thumbBtns_.size() || i >= thumbDatas_.size()) return;
    thumbViews_[i]->removeFromSuperview();
    // Keeps the button alive past its removal from the list, as it is still used below.
    auto button = thumbBtns_[i];
    thumbViews_.erase(thumbViews_.begin() + static_cast<std::ptrdiff_t>(i));
    thumbDatas_.erase(thumbDatas_.begin() + static_cast<std::ptrdiff_t>(i));
    thumbBtns_.erase(thumbBtns_.begin() + static_cast<std::ptrdiff_t>(i));
    // The later pictures have moved down by one. After deleting the first of three, old 1 and 2
    // become 0 and 1; with the old tags the next tap would remove the wrong picture.
    for (size_t k = 0; k < thumbViews_.size(); ++k) {
        thumbViews_[k]->setTag(static_cast<int>(k));
        thumbBtns_[k]->setTag(static_cast<int>(k));
    }
    button->removeFromSuperview();
    reloadThumbs();
}

void WriterViewController::reloadThumbs() {
    for (size_t k = 0; k < thumbViews_.size(); ++k) {
        // The same positions networkFinished gives to new thumbnails; the two must stay alike, or
        // a picture added after a deletion would not line up.
        const auto n = static_cast<CGFloat>(k);
        thumbViews_[k]->setFrame(CGRectMake(80 * n + 10, 7, 70, 70));
        if (k < thumbBtns_.size()) thumbBtns_[k]->setFrame(CGRectMake(80 * (n + 1) - 15, -5, 30, 30));
    }
    // With the last picture gone the strip is hidden and the body gets its height back.
    if (menuContainer_) fitBodyAbove(menuContainer_->frame().origin.y);
}

void WriterViewController::willShowViewController(UINavigationController* nav, const std::shared_ptr<UIViewController>&,
                                                  bool) {
    if (nav) nav->navigationBar()->setTintColor(UIColor::colorWithRed(34 / 255.0, 125 / 255.0, 169 / 255.0, 1));
}

// ---------------------------------------------------------------- emoticons and the bar

std::string WriterViewController::emoticonCode(int tag) {
    // Tag 0 gives [em01] and 34 gives [em81]. The second set counts from one, so 35 gives [3g1].
    // Other tags give an empty string, which faceAction ignores.
    if (tag >= 0 && tag < static_cast<int>(kNamedEmoticons.size()))
        return std::string("[") + kNamedEmoticons[static_cast<size_t>(tag)] + "]";
    if (tag >= 35 && tag < kEmoticonCount) return "[3g" + std::to_string(tag - 34) + "]";
    return {};
}

std::string WriterViewController::emoticonPicture(int tag) {
    // Has to split the tags just as emoticonCode does, or a button would show one picture and
    // insert another: tag 0 is em01.png, tag 35 is 1.png.
    if (tag >= 0 && tag < static_cast<int>(kNamedEmoticons.size()))
        return std::string(kNamedEmoticons[static_cast<size_t>(tag)]) + ".png";
    if (tag >= 35 && tag < kEmoticonCount) return std::to_string(tag - 34) + ".png";
    return {};
}

void WriterViewController::loadFaces() {
    if (!faceContainer_) return;
    // The buttons sit in this controller's view, so they hold it weakly.
    std::weak_ptr<WriterViewController> weak = std::dynamic_pointer_cast<WriterViewController>(shared_from_this());
    const CGFloat cell = 320.0 / 6;
    for (int tag = 0; tag < kEmoticonCount; ++tag) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setImage(UIImage::imageNamed(emoticonPicture(tag)), UIControlStateNormal);
        button->setTag(tag);
        // Six to a row, filled from the left: tag 13 lands in column 1 of row 2.
        button->setFrame(CGRectMake((tag % 6) * cell, (tag / 6) * cell, cell, cell));
        button->addTarget(
            [weak](UIControl* sender, UIEvent*) {
                if (auto s = weak.lock()) s->faceAction(sender);
            },
            UIControlEventTouchUpInside);
        faceContainer_->addSubview(button);
    }
    // The division drops the remainder, and the added row makes room for a partly filled last one.
    faceContainer_->setContentSize(CGSizeMake(320, (kEmoticonCount / 6 + 1) * cell));
}

void WriterViewController::faceAction(UIControl* sender) {
    if (!sender || !content_) return;
    const std::string code = emoticonCode(sender->tag());
    if (code.empty()) return;
    // The code goes to the end of the body, wherever the caret stands.
    content_->setText(content_->text() + code);
    if (auto label = content_->placeHolderLabel()) label->setText("");
    // Called by hand, since the text was set in code, to bring the placeholder in line.
    textViewDidChange(content_.get());
}

bool WriterViewController::stripFits(CGFloat barY) const {
    // Without pictures there is no strip to fit.
    if (thumbViews_.empty()) return false;
    const CGFloat top = content_ ? content_->frame().origin.y : 0;
    // With the body starting at 40 and the bar at 372, 248 points remain and the strip shows. With
    // the body at 80 and the bar at 156 the result is -8, so it stays hidden.
    return barY - kThumbStripHeight - top >= kBodyHeightUnderStrip;
}

void WriterViewController::fitBodyAbove(CGFloat barY) {
    // The body ends where the strip begins, so nothing lies over what is typed. Where both do not fit above the
    // bar (a new thread's body with the keyboard up), the strip waits until the bar goes down again.
    const bool strip = stripFits(barY);
    if (thumbContainer_) thumbContainer_->setHidden(!strip);
    if (content_) {
        CGRect f = content_->frame();
        // The height is never negative, even if the bar is above the body's top. A bar at 372 with
        // the strip shown and the body at 40 gives 288 - 40 = 248.
        f.size.height = std::max<CGFloat>(0, (strip ? barY - kThumbStripHeight : barY) - f.origin.y);
        content_->setFrame(f);
    }
}

void WriterViewController::placeBar(CGFloat y, double duration) {
    if (!menuContainer_) return;
    const CGFloat height = view()->bounds().size.height;
    const CGFloat barHeight = menuContainer_->frame().size.height;
    // Runs ahead of the animation block, so the body takes its new size at once and just the bar,
    // panel and strip glide.
    fitBodyAbove(y);
    UIView::beginAnimations("up");
    UIView::setAnimationCurve(UIViewAnimationCurveEaseIn);
    UIView::setAnimationDuration(duration);
    CGRect bar = menuContainer_->frame();
    bar.origin.y = y;
    menuContainer_->setFrame(bar);
    if (faceContainer_) {
        CGRect f = faceContainer_->frame();
        // The panel fills the space from the bar to the lower edge. In a view 416 high, a bar of
        // 44 at 156 gives a panel at 200 that is 216 high.
        f.origin.y = y + barHeight;
        f.size.height = height - (y + barHeight);
        faceContainer_->setFrame(f);
    }
    if (thumbContainer_) {
        CGRect f = thumbContainer_->frame();
        // The strip moves along even while it is hidden, so it is in the right place when it shows
        // again.
        f.origin.y = y - kThumbStripHeight;
        thumbContainer_->setFrame(f);
    }
    UIView::commitAnimations();
}

void WriterViewController::keyboardWillShow(const NSNotification& note) {
    // While the emoticon panel is open the bar belongs to it, and keyboard changes must not move
    // it.
    if (faceMode_ || !menuContainer_ || !isViewLoaded()) return;
    const CGRect end = CGRectFromNSValue(note.userInfo.value(UIKeyboardFrameEndUserInfoKey, nlohmann::ordered_json()));
    // Used when the notification carries no numeric duration.
    double duration = 0.25;
    if (auto it = note.userInfo.find(UIKeyboardAnimationDurationUserInfoKey);
        it != note.userInfo.end() && it->is_number())
        duration = it->get<double>();
    const CGFloat height = view()->bounds().size.height;
    const CGFloat barHeight = menuContainer_->frame().size.height;
    // The frame's y is turned into a position for the bar in this view. With a view 416 high and a
    // bar of 44, a keyboard at 264 gives 156, which is raised; one at 480 gives 372, which is the
    // resting place.
    CGFloat y = end.origin.y - barHeight - 44 - 20;
    if (y < height - barHeight) {
        if (keyboardBtn_)
            keyboardBtn_->setImage(UIImage::imageNamed("btn_keyboard_expanded.png"), UIControlStateNormal);
        // Remembered for menuAction, which raises the bar by this much when the panel opens
        // without a keyboard. A frame without height does not overwrite it.
        if (end.size.height > 0) lastKeyboardHeight_ = end.size.height;
    } else {
        // Holds the bar at the lower edge even if the computed place lies further down.
        y = height - barHeight;
        if (keyboardBtn_)
            keyboardBtn_->setImage(UIImage::imageNamed("btn_keyboard_collapse.png"), UIControlStateNormal);
    }
    placeBar(y, duration);
}

void WriterViewController::keyboardAction(UIControl*) {
    // Has to come first, so that keyboardWillShow reacts to the change of focus below. The button
    // then closes the keyboard if a field has the focus, and otherwise opens it for the body, also
    // from the emoticon panel.
    faceMode_ = false;
    if (subject_ && subject_->isFirstResponder())
        subject_->resignFirstResponder();
    else if (content_ && content_->isFirstResponder())
        content_->resignFirstResponder();
    else if (content_)
        content_->becomeFirstResponder();
}
