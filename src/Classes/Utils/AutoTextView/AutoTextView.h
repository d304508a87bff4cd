#pragma once

#include "Platform/UI/UITextView.h"
#include "Platform/UI/UIView.h"

#include <memory>

class UIImage;
class UIImageView;
struct NSNotification;

// Insets of the text view inside the bar, in points.
struct AutoAlignmentSet {
    float top = 0;
    float left = 0;
    float bottom = 0;
    float right = 0;
};
inline AutoAlignmentSet AutoAlignmentSetMake(float top, float left, float bottom, float right) {
    return {top, left, bottom, right};
}

class AutoTextViewDelegate {
public:
    virtual ~AutoTextViewDelegate() = default;
    // Editing in the bar is starting (its keyboard is coming up).
    virtual void willBecameFirstResponse() = 0;
    // Editing in the bar has ended, by whatever path its keyboard went down (a send, "取消", a tap elsewhere).
    virtual void didResignFirstResponse() {}
};

// A message bar: a multi-line text input inside a stretchable picture. While its text is edited the bar sits on
// the keyboard and grows upward with its text (bottom edge on the keyboard) up to maxHeight, after which the text
// scrolls. When its own keyboard hides it is emptied and goes back to where it was made.
class AutoTextView : public UIView, public UITextViewDelegate {
public:
    // initWithFrame: (in the containing view's coordinates).
    static std::shared_ptr<AutoTextView> initWithFrame(const CGRect& frame);
    explicit AutoTextView(const CGRect& frame); // use initWithFrame
    ~AutoTextView() override;
    std::string className() const override { return "AutoTextView"; }

    void layoutSubviews() override;
    void textViewDidChange(UITextView* textView) override;
    // While off (a message being sent), keys change nothing, so what the bar shows is what went out; the keyboard
    // stays up.
    bool shouldChangeTextInRange(UITextView* textView, NSRange range, const std::string& text) override;
    bool takesTyping() const { return takesTyping_; }
    void setTakesTyping(bool takes) { takesTyping_ = takes; }
    void keyboardWillShow(const NSNotification& note);
    void keyboardWillHide(const NSNotification& note);
    void keyboardFrameWillChange(const NSNotification& note);

    const std::shared_ptr<UIImage>& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(const std::shared_ptr<UIImage>& image);
    const std::shared_ptr<UITextView>& aTextView() const { return aTextView_; }
    void setATextView(const std::shared_ptr<UITextView>& textView) { aTextView_ = textView; }
    AutoAlignmentSet alignment() const { return alignment_; }
    void setAlignment(AutoAlignmentSet alignment);
    float maxHeight() const { return maxHeight_; }
    void setMaxHeight(float h) { maxHeight_ = h; }
    float superViewHeight() const { return superViewHeight_; }
    void setSuperViewHeight(float h) { superViewHeight_ = h; }
    const std::shared_ptr<UIImageView>& bgImageView() const { return bgImageView_; }
    void setBgImageView(const std::shared_ptr<UIImageView>& v) { bgImageView_ = v; }
    std::shared_ptr<AutoTextViewDelegate> delg() const { return delg_.lock(); }
    void setDelg(const std::shared_ptr<AutoTextViewDelegate>& d) { delg_ = d; }

    // Where the bar was made, and where it stands while on the keyboard (tests and the conversation screen).
    CGRect initRect() const { return initRect_; }
    CGRect originalRect() const { return originalRect_; }

private:
    void observeKeyboard();
    static bool followsKeyboardFrameChanges();

    std::shared_ptr<UIImage> backgroundImage_;
    std::shared_ptr<UITextView> aTextView_;
    AutoAlignmentSet alignment_;
    float maxHeight_ = 0;
    CGRect initRect_{};
    CGRect originalRect_{};
    std::shared_ptr<UIImageView> bgImageView_;
    bool addBgImage_ = false;
    float superViewHeight_ = 0;
    std::weak_ptr<AutoTextViewDelegate> delg_;
    bool takesTyping_ = true;
    // The bar's own text view brought the keyboard up; only then does a hide take the bar down and clear it, so
    // another field's keyboard going away never costs the member the draft.
    bool raisedKeyboard_ = false;
    bool observesFrameChanges_ = false;
};
