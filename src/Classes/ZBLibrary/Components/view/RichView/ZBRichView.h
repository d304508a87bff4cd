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
//
// The layout is kept as plain values in flat lists owned by the view: pieces (texts point into one text store),
// rows (a range of pieces each) and link groups (a number on each piece). Row and element objects are made only
// when asked for (contentObjects, connectedObjects, putString's result). A bundle picture, or a picture a
// subclass puts with putDeferredPicture, gets its view only when its row first shows in a window (or when its
// element object asks for it); a picture view given to putImageView is a subview at once.
class ZBRichView : public UIView {
public:
    // One laid-out piece.
    struct Piece {
        CGRect frame;
        // A picture piece's view, once made: 1 + its index in the view's picture views (viewOfPiece), else 0.
        // Pieces stay plain values that are copied as bytes.
        uint32_t viewSlot = 0;
        // A text piece's text, or a deferred picture's source (its bundle name, its address), in textStore().
        uint32_t textBegin = 0, textLength = 0;
        // The action text, in textStore().
        uint32_t actionBegin = 0, actionLength = 0;
        unsigned actionType = 0;
        // 1 + the index of the piece's link group; 0 for none.
        uint32_t group = 0;
        // Index of the piece's style (kNoStyle for pictures).
        uint32_t style = 0;
        // What made the picture: kGivenView, kBundlePicture, or a subclass's own kind.
        uint8_t pictureKind = 0;
        bool picture = false;
        bool interactive = false;
        bool highlighted = false;
        // The picture has shown in a window (its subclass was told).
        bool shown = false;
    };
    // One row: its pieces are pieces()[first, first + count).
    struct Row {
        CGFloat baseY = 0;
        CGFloat maxHeight = 0;
        uint32_t first = 0;
        uint32_t count = 0;
    };
    // A text style as pieces share it.
    struct Style {
        UIFontPtr font;
        UIColorPtr color;
        bool underline = false;
    };
    static constexpr uint32_t kNoStyle = 0xFFFFFFFF;
    static constexpr uint8_t kGivenView = 0;
    static constexpr uint8_t kBundlePicture = 1;

    // For interface files: awakeFromNib() sets the view up from its loaded frame.
    ZBRichView();
    explicit ZBRichView(const CGRect& frame);
    ~ZBRichView() override;
    std::string className() const override { return "ZBRichView"; }

    // Lets interface files name the class.
    static void registerNibClass();
    void awakeFromNib() override;
    void drawRect(const CGRect& rect) override;
    void didMoveToWindow() override;
    void layoutShownPart(const CGRect& shown) override;

    // One run that is never broken (a run wider than the view overflows its row). A nil font in `attr` becomes
    // the bold 14-point system font for an interactive run, the plain one otherwise (set on `attr` itself).
    // Returns the piece's element object.
    ZBRichViewElementPtr putString(const std::string& str, const ZBTextAttributePtr& attr, bool interactivable,
                                   unsigned actiontype, const std::string& actionStr);
    // A run wrapped character by character over as many rows as it needs; its pieces form one link group when
    // there are several. A nil font in `attr` becomes the plain 14-point system font.
    void putStringAutoChangeLine(std::string_view str, const ZBTextAttributePtr& attr, bool interactivable,
                                 unsigned actiontype, std::string_view actionStr);
    // A bundle picture at the given size (an empty space of that size when there is no such picture); its view
    // is made when its row shows.
    void putImage(const std::string& imageName, CGSize size, bool interactivable, unsigned actiontype);
    // A picture view at the given size; it becomes a subview.
    void putImageView(const std::shared_ptr<UIImageView>& imageView, CGSize size, bool interactivable,
                      unsigned actiontype, const std::string& actionString);
    // The row that takes a piece of that width: the current one while it fits, else a new one, which becomes the
    // current row.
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

    // The rows as objects, made on demand (see the class comment).
    const std::vector<ZBRichViewRowPtr>& contentObjects() const;
    // Lays the given rows' pieces out as this view's content in place of what it had (the objects stay the
    // caller's; the view keeps their values).
    void setContentObjects(std::vector<ZBRichViewRowPtr> rows);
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
    ZBRichViewRowPtr currentRow() const;
    ZBRichViewElementPtr highlightedElement() const;
    const std::vector<std::vector<ZBRichViewElementPtr>>& connectedObjects() const;

    // The flat layout.
    const std::vector<Piece>& pieces() const { return pieces_; }
    const std::vector<Row>& rows() const { return rows_; }
    std::string_view textOf(const Piece& piece) const {
        return std::string_view(text_).substr(piece.textBegin, piece.textLength);
    }
    std::string_view actionOf(const Piece& piece) const {
        return std::string_view(text_).substr(piece.actionBegin, piece.actionLength);
    }
    // The view of a picture piece once made, else nil.
    UIImageView* viewOfPiece(const Piece& piece) const {
        return piece.viewSlot ? pictureViews_[piece.viewSlot - 1].get() : nullptr;
    }
    const Style& style(uint32_t index) const {
        return index < kInlineStyles ? inlineStyles_[index] : moreStyles_[index - kInlineStyles];
    }
    // The text pieces in reading order, joined as they stand.
    std::string joinedText() const;

protected:
    // Room for a body of about `bytes` bytes, so the lists grow once.
    void reserveFor(size_t bytes);
    // A picture of the subclass's own kind (at least 2), with its source text, whose view makePictureView makes
    // when its row first shows in a window.
    void putDeferredPicture(uint8_t kind, std::string_view source, CGSize size, bool interactivable,
                            unsigned actiontype, std::string_view actionStr);
    // The view of a deferred picture. The base makes bundle pictures (kBundlePicture, source = the name).
    virtual std::shared_ptr<UIImageView> makePictureView(uint8_t kind, std::string_view source);
    // A picture's view shows in a window for the first time (subclasses start fetching it here).
    virtual void pictureShown(uint8_t kind, std::string_view source, const std::shared_ptr<UIImageView>& view) {
        (void)kind;
        (void)source;
        (void)view;
    }

private:
    friend class ZBRichViewElement;
    friend class ZBRichViewRow;
    struct Objects;

    void setUp();
    // Drops every piece, row and style (and lets go of the objects made of them).
    void clearLayout();
    void appendRow(CGFloat baseY);
    // The index of the row for a piece of that width (countCurrentRow without objects).
    uint32_t rowFor(CGFloat width);
    uint32_t styleIndex(const ZBTextAttribute& attr);
    void clearStyles();
    uint32_t appendText(std::string_view text);
    // Places a piece of a known size on the row for its width, as the last piece of that row.
    uint32_t placePiece(Piece piece, CGSize size);
    // Puts every piece of the row on its bottom line (each made view with it).
    void placeRow(Row& row);
    // The picture view of a piece, made now when it was deferred.
    std::shared_ptr<UIImageView> viewOf(uint32_t index);
    // A piece put straight into a row (a row object's addElement): its own frame, bottom-aligned.
    void addToRow(uint32_t row, const ZBRichViewElement& element);
    // A piece with an element's content, style and action (its frame is the caller's to set).
    Piece pieceFrom(const ZBRichViewElement& element);
    void detachObjects();
    void showPicturesIn(const CGRect& shown);
    void updateShownPartPass();

    Objects& objects() const;
    ZBRichViewElementPtr elementAt(uint32_t index) const;
    const ZBTextAttributePtr& styleObject(uint32_t index) const;
    int interactivePieceAt(CGPoint point) const;
    void setGroupHighlighted(uint32_t index, bool highlighted);
    bool groupContains(uint32_t index, CGPoint point) const;

    void setViewOfPiece(Piece& piece, std::shared_ptr<UIImageView> view);

    std::string text_;
    std::vector<Piece> pieces_;
    std::vector<std::shared_ptr<UIImageView>> pictureViews_;
    std::vector<Row> rows_;
    // A body uses two or three styles: the first few are kept in the view itself.
    static constexpr uint32_t kInlineStyles = 4;
    Style inlineStyles_[kInlineStyles];
    std::vector<Style> moreStyles_;
    uint32_t styleCount_ = 0;
    uint32_t groupCount_ = 0;
    // Deferred pictures that have not shown in a window yet.
    uint32_t unshownPictures_ = 0;
    CGFloat width_ = 0;
    CGFloat currentRowWidth_ = 0;
    int highlighted_ = -1;
    mutable std::unique_ptr<Objects> objects_;
    std::weak_ptr<ZBRichViewDelegate> clickedDelegate_;
    CGFloat spanYAuto_ = 0;
    CGFloat spanYManual_ = 0;
    CGFloat spanYFirst_ = 0;
};

using ZBRichViewPtr = std::shared_ptr<ZBRichView>;
