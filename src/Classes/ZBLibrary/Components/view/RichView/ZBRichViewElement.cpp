/*
 * An element works in two modes: attached, where it is a handle on one piece of a ZBRichView and
 * its getters and setters go through owner_ and index_, or on its own, where it uses its own
 * fields. Content is the exception: it is read from the view once, on first demand, and kept.
 * detach() ends the first mode by copying the piece's values into the fields.
 */
#include "Classes/ZBLibrary/Components/view/RichView/ZBRichViewElement.h"

#include "Classes/ZBLibrary/Components/view/RichView/ZBRichView.h"
#include "Platform/UI/UIImageView.h"

ZBRichViewElement::ZBRichViewElement(const CGRect& frame, Content content)
    : frame_(frame), content_(std::move(content)), contentRead_(true) {}

// Holds an index rather than a pointer to the piece, so it stays valid when pieces_ grows and
// moves its storage.
ZBRichViewElement::ZBRichViewElement(ZBRichView* owner, uint32_t index) : owner_(owner), index_(index) {}

// Fills content_ at most once. With makeView false, a picture whose viewSlot is 0 gives a null
// view; slot 3 gives pictureViews_[2].
void ZBRichViewElement::readContent(bool makeView) const {
    if (!owner_ || contentRead_) return;
    const ZBRichView::Piece& piece = owner_->pieces_[index_];
    if (!piece.picture)
        content_ = std::string(owner_->textOf(piece));
    else if (makeView)
        content_ = owner_->viewOf(index_);
    else
        content_ = piece.viewSlot ? owner_->pictureViews_[piece.viewSlot - 1] : std::shared_ptr<UIImageView>();
    contentRead_ = true;
}

void ZBRichViewElement::detach() {
    if (!owner_) return;
    // The view is going: a picture not made yet stays without a view (none is made for a view being torn down).
    readContent(false);
    // The getters still read the piece here, so owner_ must be cleared last.
    frame_ = frame();
    interativable_ = interativable();
    highlighted_ = highlighted();
    actionType_ = actionType();
    const ZBTextAttributePtr attr = textAttr();
    actionStr_ = actionStr();
    textAttr_ = attr;
    owner_ = nullptr;
}

CGRect ZBRichViewElement::frame() const {
    return owner_ ? owner_->pieces_[index_].frame : frame_;
}

// Only the stored rectangle changes; neither the row nor a picture's view is moved here.
void ZBRichViewElement::setFrame(const CGRect& frame) {
    if (owner_)
        owner_->pieces_[index_].frame = frame;
    else
        frame_ = frame;
}

const ZBRichViewElement::Content& ZBRichViewElement::content() const {
    readContent(true);
    return content_;
}

void ZBRichViewElement::setContent(Content content) {
    if (owner_) {
        ZBRichView::Piece& piece = owner_->pieces_[index_];
        if (const std::string* text = std::get_if<std::string>(&content)) {
            const uint32_t at = owner_->appendText(*text);
            ZBRichView::Piece& same = owner_->pieces_[index_];
            same.textBegin = at;
            same.textLength = static_cast<uint32_t>(text->size());
            same.picture = false;
            owner_->setViewOfPiece(same, nullptr);
            // A former picture has no style, so textAttr() falls back to this element's own
            // attribute, which is then registered with the view.
            if (same.style == ZBRichView::kNoStyle) same.style = owner_->styleIndex(*textAttr());
        } else {
            piece.picture = true;
            piece.pictureKind = ZBRichView::kGivenView;
            piece.shown = true;
            owner_->setViewOfPiece(piece, std::get<std::shared_ptr<UIImageView>>(content));
        }
    }
    content_ = std::move(content);
    // Keeps a later readContent() from replacing the content just set.
    contentRead_ = true;
}

// Goes through content(), so asking an attached element can make a deferred picture's view; text
// gives null.
std::shared_ptr<UIImageView> ZBRichViewElement::imageView() const {
    if (const auto* view = std::get_if<std::shared_ptr<UIImageView>>(&content())) return *view;
    return nullptr;
}

bool ZBRichViewElement::interativable() const {
    return owner_ ? owner_->pieces_[index_].interactive : interativable_;
}
void ZBRichViewElement::setInterativable(bool interactive) {
    (owner_ ? owner_->pieces_[index_].interactive : interativable_) = interactive;
}
bool ZBRichViewElement::highlighted() const {
    return owner_ ? owner_->pieces_[index_].highlighted : highlighted_;
}
// Flags this piece alone; other pieces of its link group keep their state, and no redraw is
// requested here.
void ZBRichViewElement::setHighlighted(bool highlighted) {
    (owner_ ? owner_->pieces_[index_].highlighted : highlighted_) = highlighted;
}
unsigned ZBRichViewElement::actionType() const {
    return owner_ ? owner_->pieces_[index_].actionType : actionType_;
}
void ZBRichViewElement::setActionType(unsigned type) {
    (owner_ ? owner_->pieces_[index_].actionType : actionType_) = type;
}

const ZBTextAttributePtr& ZBRichViewElement::textAttr() const {
    if (owner_) {
        const uint32_t style = owner_->pieces_[index_].style;
        if (style != ZBRichView::kNoStyle) return owner_->styleObject(style);
    }
    // Reached without an owner or for a piece without a style; the default is created once and
    // kept.
    if (!textAttr_) textAttr_ = ZBTextAttribute::init();
    return textAttr_;
}

void ZBRichViewElement::setTextAttr(ZBTextAttributePtr attr) {
    if (!attr) attr = ZBTextAttribute::init();
    if (owner_) owner_->pieces_[index_].style = owner_->styleIndex(*attr);
    textAttr_ = std::move(attr);
}

// While attached, each call rewrites actionStr_, so a reference from an earlier call sees the new
// text.
const std::string& ZBRichViewElement::actionStr() const {
    if (owner_) actionStr_ = std::string(owner_->actionOf(owner_->pieces_[index_]));
    return actionStr_;
}

void ZBRichViewElement::setActionStr(std::string str) {
    if (owner_) {
        const uint32_t at = owner_->appendText(str);
        owner_->pieces_[index_].actionBegin = at;
        owner_->pieces_[index_].actionLength = static_cast<uint32_t>(str.size());
    }
    actionStr_ = std::move(str);
}
