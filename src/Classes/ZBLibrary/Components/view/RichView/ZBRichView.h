#pragma once

#include "Classes/ZBLibrary/Components/view/RichView/ZBRichViewElement.h"
#include "Classes/ZBLibrary/Components/view/RichView/ZBRichViewRow.h"
#include "Classes/ZBLibrary/Components/view/RichView/ZBTextAttribute.h"
#include "Platform/UI/UIView.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class UIImageView;
class ZBRichViewDelegate;

// Mixed content (styled text runs, bundle pictures, picture views) laid out in rows of a fixed width, the way a
// post body or a private message shows. Content is put in reading order; each piece goes on the current row or
// starts a new one, every row's pieces stand on its bottom line, long text wraps character by character, and the
// pieces of one wrapped link highlight together while touched. A tap on an interactive piece goes to
// clickedAction(), which subclasses override.
//
// Build once: make it with the frame whose width is the layout width, set the spans, put the content, call
// resizeHeight(), then show it. Content is never removed or laid out again.
class ZBRichView : public UIView {
public:
    // For interface files: awakeFromNib() sets the view up from its loaded frame.
    ZBRichView();
    explicit ZBRichView(const CGRect& frame);
    ~ZBRichView() override;
    std::string className() const override { return "ZBRichView"; }

    // Lets interface files name the class.
    static void registerNibClass();
    void awakeFromNib() override;
    void drawRect(const CGRect& rect) override;

    // One run that is never broken (a run wider than the view overflows its row). A nil font in `attr` becomes
    // the bold 14-point system font for an interactive run, the plain one otherwise (set on `attr` itself).
    ZBRichViewElementPtr putString(const std::string& str, const ZBTextAttributePtr& attr, bool interactivable,
                                   unsigned actiontype, const std::string& actionStr);
    // A run wrapped character by character over as many rows as it needs; its pieces form one link group when
    // there are several. A nil font in `attr` becomes the plain 14-point system font.
    void putStringAutoChangeLine(std::string_view str, const ZBTextAttributePtr& attr, bool interactivable,
                                 unsigned actiontype, const std::string& actionStr);
    // A bundle picture at the given size (an empty space of that size when there is no such picture).
    void putImage(const std::string& imageName, CGSize size, bool interactivable, unsigned actiontype);
    // A picture view at the given size; it becomes a subview.
    void putImageView(const std::shared_ptr<UIImageView>& imageView, CGSize size, bool interactivable,
                      unsigned actiontype, const std::string& actionString);
    // The row that takes a piece of that width: the current one while it fits, else a new one.
    ZBRichViewRowPtr countCurrentRow(CGFloat width);
    // An explicit line break: the next piece starts a new row span_y_manual below the current one.
    void putReturn();

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

    // The tap on an interactive piece. Here it goes to clickedDelegate, when one is set.
    virtual void clickedAction(unsigned type, const std::string& title);
    // Fits the frame's height to the content (keeps origin and width); nothing without rows.
    void resizeHeight();
    // The index of the link group holding the piece, -1 when none does.
    int connectedIndex(const ZBRichViewElement* element) const;
    // Markup parsing belongs to subclasses; the base view ignores it.
    virtual void parseContentString(const std::string& content);

    const std::vector<ZBRichViewRowPtr>& contentObjects() const { return contentObjects_; }
    void setContentObjects(std::vector<ZBRichViewRowPtr> rows) { contentObjects_ = std::move(rows); }
    std::shared_ptr<ZBRichViewDelegate> clickedDelegate() const { return clickedDelegate_.lock(); }
    void setClickedDelegate(const std::shared_ptr<ZBRichViewDelegate>& delegate) { clickedDelegate_ = delegate; }
    // Gap between a row and the next one started by wrapping.
    CGFloat span_y_auto() const { return spanYAuto_; }
    void setSpan_y_auto(CGFloat span) { spanYAuto_ = span; }
    // Gap below a row when putReturn starts the next one.
    CGFloat span_y_manual() const { return spanYManual_; }
    void setSpan_y_manual(CGFloat span) { spanYManual_ = span; }
    // Top of the first row when content (not putReturn) starts it.
    CGFloat span_y_first() const { return spanYFirst_; }
    void setSpan_y_first(CGFloat span) { spanYFirst_ = span; }

    // Layout state, read by subclasses and tests.
    CGFloat width() const { return width_; }
    CGFloat currentRowWidth() const { return currentRowWidth_; }
    ZBRichViewRowPtr currentRow() const { return currentRow_.lock(); }
    ZBRichViewElementPtr highlightedElement() const { return highlightedElement_.lock(); }
    const std::vector<std::vector<ZBRichViewElementPtr>>& connectedObjects() const { return connectedObjects_; }

private:
    void setUp();
    ZBRichViewRowPtr appendRow(CGFloat baseY);
    // Places a text piece of a known size (wrapped runs were measured character by character already).
    ZBRichViewElementPtr placeString(std::string str, CGSize size, const ZBTextAttributePtr& attr,
                                     bool interactivable, unsigned actiontype, const std::string& actionStr);
    const std::vector<ZBRichViewElementPtr>* groupOf(const ZBRichViewElement* element) const;
    void setGroupHighlighted(const ZBRichViewElement* element, bool highlighted);
    ZBRichViewElementPtr interactiveElementAt(CGPoint point) const;

    std::vector<ZBRichViewRowPtr> contentObjects_;
    CGFloat width_ = 0;
    std::weak_ptr<ZBRichViewRow> currentRow_;
    CGFloat currentRowWidth_ = 0;
    std::weak_ptr<ZBRichViewElement> highlightedElement_;
    std::vector<std::vector<ZBRichViewElementPtr>> connectedObjects_;
    std::weak_ptr<ZBRichViewDelegate> clickedDelegate_;
    // The style copy of the last text piece, shared by the pieces after it that have the same style.
    ZBTextAttributePtr lastStyle_;
    CGFloat spanYAuto_ = 0;
    CGFloat spanYManual_ = 0;
    CGFloat spanYFirst_ = 0;
};

using ZBRichViewPtr = std::shared_ptr<ZBRichView>;
