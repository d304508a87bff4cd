/*
 * Builds, lays out and draws one table row, and passes its touches and button taps to the table
 * that holds it. The constructor makes the content view and labels for the chosen style;
 * layoutSubviews then finds a left and a right edge from the editing button, delete button and
 * accessory, and fits the content between them. Selection, touch highlight, editing and the delete
 * button are kept as separate state, and the setters bring subviews and drawing into line with it.
 * Touch handlers change no selection themselves: they tell the table how the touch began and
 * ended, and wait for it to call back.
 */
#include "Platform/UI/UITableViewCell.h"

#include "Platform/Graphics/CGContext.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UITableView.h"

#include <algorithm>
#include <cmath>

namespace {

std::shared_ptr<UIView> solidView(const UIColorPtr& color) {
    auto v = std::make_shared<UIView>();
    v->setBackgroundColor(color);
    return v;
}

} // namespace

UITableViewCell::UITableViewCell() : UITableViewCell(UITableViewCellStyleDefault, "") {}

UITableViewCell::UITableViewCell(const CGRect& frame) : UITableViewCell(UITableViewCellStyleDefault, "") {
    setFrame(frame);
}

// The detail label is made for every style but Default. setupLabels and layoutSubviews rely on
// this when they use it without a null check in the other styles' cases.
UITableViewCell::UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UIView(CGRectMake(0, 0, 320, 44)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    setBackgroundColor(UIColor::whiteColor());
    contentView_ = std::make_shared<UIView>(bounds());
    // Lets the content view follow a change of the cell's size even before layoutSubviews sets its
    // exact frame.
    contentView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(contentView_);
    imageView_ = std::make_shared<UIImageView>();
    contentView_->addSubview(imageView_);
    textLabel_ = std::make_shared<UILabel>();
    contentView_->addSubview(textLabel_);
    if (style != UITableViewCellStyleDefault) {
        detailTextLabel_ = std::make_shared<UILabel>();
        contentView_->addSubview(detailTextLabel_);
    }
    // Must come after both labels are made, since it sets fonts and colours on them.
    setupLabels();
}

UITableViewCell::~UITableViewCell() = default;

void UITableViewCell::setupLabels() {
    textLabel_->setHighlightedTextColor(UIColor::whiteColor());
    switch (style_) {
    case UITableViewCellStyleDefault:
        textLabel_->setFont(UIFont::boldSystemFontOfSize(20));
        break;
    case UITableViewCellStyleSubtitle:
        textLabel_->setFont(UIFont::boldSystemFontOfSize(18));
        detailTextLabel_->setFont(UIFont::systemFontOfSize(14));
        detailTextLabel_->setTextColor(UIColor::grayColor());
        break;
    case UITableViewCellStyleValue1:
        textLabel_->setFont(UIFont::boldSystemFontOfSize(17));
        detailTextLabel_->setFont(UIFont::systemFontOfSize(17));
        detailTextLabel_->setTextColor(UIColor::colorWithRed(0.22, 0.33, 0.53, 1));
        detailTextLabel_->setTextAlignment(NSTextAlignmentRight);
        break;
    case UITableViewCellStyleValue2:
        textLabel_->setFont(UIFont::boldSystemFontOfSize(12));
        textLabel_->setTextColor(UIColor::colorWithRed(0.32, 0.4, 0.57, 1));
        textLabel_->setTextAlignment(NSTextAlignmentRight);
        detailTextLabel_->setFont(UIFont::boldSystemFontOfSize(15));
        break;
    }
    if (detailTextLabel_) detailTextLabel_->setHighlightedTextColor(UIColor::whiteColor());
}

// Turns the raw back pointer into an owning one, so the table stays alive while a caller uses it.
// The answer is null when the cell has no table or no shared pointer owns the table. table_ itself
// must be null or point to a live table, because it is read here.
std::shared_ptr<UITableView> UITableViewCell::tableView() const {
    if (!table_) return nullptr;
    return std::static_pointer_cast<UITableView>(table_->weak_from_this().lock());
}

void UITableViewCell::setBackgroundView(const std::shared_ptr<UIView>& v) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = v;
    // Index 0 puts it beneath the content view and beneath a selected background that is already
    // in place.
    if (v) insertSubview(v, 0);
    setNeedsLayout();
}

void UITableViewCell::setSelectedBackgroundView(const std::shared_ptr<UIView>& v) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = v;
    // Puts the new view in at once if the row is lit, and takes out the default background it
    // replaces.
    applyHighlight();
}

// Only the detail disclosure type needs a real button, as it must take taps; the disclosure arrow
// and the checkmark are drawn by drawOverlay. An accessory view the caller has set wins: no button
// is made over it.
void UITableViewCell::setAccessoryType(UITableViewCellAccessoryType t) {
    accessoryType_ = t;
    if (t == UITableViewCellAccessoryDetailDisclosureButton && !accessoryView_) {
        auto b = UIButton::buttonWithType(UIButtonTypeDetailDisclosure);
        // A raw pointer, because the cell owns the button: a shared one held by the handler would
        // make a cycle that keeps both alive.
        UITableViewCell* self = this;
        b->addTarget(
            [self](UIControl*, UIEvent*) {
                if (auto t = self->tableView()) t->cellAccessoryTapped(self);
            },
            UIControlEventTouchUpInside);
        // Marks the button as made here, so that a later change of type removes this button but
        // leaves a caller's own accessory view alone.
        b->setIdentifier("accessoryButton");
        setAccessoryView(b);
        accessoryView_->setTag(0);
    } else if (t != UITableViewCellAccessoryDetailDisclosureButton && accessoryView_ &&
               accessoryView_->identifier() == "accessoryButton") {
        setAccessoryView(nullptr);
    }
    setNeedsLayout();
    setNeedsDisplay();
}

void UITableViewCell::setAccessoryView(const std::shared_ptr<UIView>& v) {
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = v;
    if (v) addSubview(v);
    setNeedsLayout();
}

void UITableViewCell::setSelectionStyle(UITableViewCellSelectionStyle s) {
    selectionStyle_ = s;
    defaultSelectedBackground_.reset();
    applyHighlight();
}

// Selected and highlighted are separate flags that applyHighlight joins with "or": when a touch
// ends on a row that is already selected, the highlight goes but the row stays lit. The change is
// immediate, whatever animated says.
void UITableViewCell::setSelected(bool selected, bool animated) {
    (void)animated;
    selected_ = selected;
    applyHighlight();
}

void UITableViewCell::setHighlighted(bool highlighted, bool animated) {
    (void)animated;
    highlighted_ = highlighted;
    applyHighlight();
}

// Brings the background, the labels and the pictures into line with the current flags. It works
// from the state alone and can be called again at no harm, so the setters call it after each
// change without checking what was there before. Selection style None keeps the row unlit even
// when it is selected.
void UITableViewCell::applyHighlight() {
    const bool on = (selected_ || highlighted_) && selectionStyle_ != UITableViewCellSelectionStyleNone;
    std::shared_ptr<UIView> bg = selectedBackgroundView_;
    if (!bg && on) {
        // Made on first need and then kept, so a row that is never lit costs no extra view.
        if (!defaultSelectedBackground_)
            defaultSelectedBackground_ = solidView(selectionStyle_ == UITableViewCellSelectionStyleGray
                                                       ? UIColor::colorWithWhite(0.75, 1)
                                                       : UIColor::colorWithRed(0.02, 0.45, 0.93, 1));
        bg = defaultSelectedBackground_;
    }
    // The default background leaves when the highlight goes off or when a custom one has taken its
    // place.
    if (defaultSelectedBackground_ && bg != defaultSelectedBackground_)
        defaultSelectedBackground_->removeFromSuperview();
    if (bg) {
        if (on) {
            bg->setFrame(bounds());
            // Just above the background view if there is one, otherwise at the bottom, so the
            // content stays on top in both cases. A view that is already in the cell is not
            // inserted again.
            if (bg->superviewPointer() != this) insertSubview(bg, backgroundView_ ? 1 : 0);
        } else {
            bg->removeFromSuperview();
        }
    }
    // Labels and pictures of the row turn to their highlighted look with it.
    std::function<void(UIView*)> walk = [&](UIView* v) {
        if (auto* l = dynamic_cast<UILabel*>(v))
            l->setHighlighted(on);
        else if (auto* i = dynamic_cast<UIImageView*>(v))
            i->setHighlighted(on);
        for (auto& s : v->subviews())
            walk(s.get());
    };
    // Starts at the content view, so labels and pictures inside an accessory view or a button keep
    // their own look.
    walk(contentView_.get());
    // The arrow and checkmark are drawn, not views, and drawOverlay picks their colour from the
    // same flags.
    setNeedsDisplay();
}

// The round delete control appears only when the editing style is Delete, so that style has to be
// set before this call. In other cases any control left from before is removed.
void UITableViewCell::setEditing(bool editing, bool animated) {
    (void)animated;
    editing_ = editing;
    if (!editing) hideDeleteConfirmation();
    if (editing && editStyle_ == UITableViewCellEditingStyleDelete) {
        // Turning editing on twice keeps the first control instead of adding a second.
        if (!editControl_) {
            editControl_ = UIButton::buttonWithType(UIButtonTypeCustom);
            editControl_->setIdentifier("editControl");
            UITableViewCell* self = this;
            editControl_->addTarget(
                [self](UIControl*, UIEvent*) {
                    if (auto t = self->tableView()) t->cellEditControlTapped(self);
                },
                UIControlEventTouchUpInside);
            addSubview(editControl_);
        }
    } else if (editControl_) {
        editControl_->removeFromSuperview();
        editControl_.reset();
    }
    setNeedsLayout();
    // Called directly so the new frames hold on return, not only after the next layout pass.
    layoutSubviews();
    setNeedsDisplay();
}

void UITableViewCell::showDeleteConfirmation(const std::string& title) {
    // Removes an earlier button first, so a second call replaces it, with the new title, and does
    // not stack two.
    hideDeleteConfirmation();
    deleteButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
    deleteButton_->setIdentifier("deleteConfirmationButton");
    deleteButton_->setTitle(title, UIControlStateNormal);
    deleteButton_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(14));
    deleteButton_->setBackgroundColor(UIColor::colorWithRed(0.85, 0.1, 0.1, 1));
    deleteButton_->layer()->setCornerRadius(5);
    UITableViewCell* self = this;
    deleteButton_->addTarget(
        [self](UIControl*, UIEvent*) {
            if (auto t = self->tableView()) t->cellDeleteTapped(self);
        },
        UIControlEventTouchUpInside);
    addSubview(deleteButton_);
    setNeedsLayout();
    layoutSubviews();
}

void UITableViewCell::hideDeleteConfirmation() {
    // Makes the call harmless when no button shows, which setEditing and showDeleteConfirmation
    // count on.
    if (!deleteButton_) return;
    deleteButton_->removeFromSuperview();
    deleteButton_.reset();
    setNeedsLayout();
    layoutSubviews();
}

// Narrows the span from left to right step by step, gives it to the content view, then places
// picture and labels inside in the content view's own coordinates.
void UITableViewCell::layoutSubviews() {
    const CGRect b = bounds();
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);
    if (defaultSelectedBackground_) defaultSelectedBackground_->setFrame(b);

    CGFloat left = indentationLevel_ * indentationWidth_;
    if (editControl_) {
        editControl_->setFrame(CGRectMake(0, 0, 32, b.size.height));
        left += 32;
    }
    CGFloat right = b.size.width;
    if (deleteButton_) {
        // At least 64 wide, otherwise the title plus 20. In a 320 wide cell a 40 wide title gives
        // 64: the button starts at 248 and the content ends at 240, which leaves 8 on both sides.
        const CGFloat w = std::max<CGFloat>(
            64, sizeWithFont(deleteButton_->currentTitle(), deleteButton_->titleLabel()->font()).width + 20);
        deleteButton_->setFrame(CGRectMake(b.size.width - w - 8, std::floor((b.size.height - 30) / 2), w, 30));
        right = b.size.width - w - 16;
    }
    if (accessoryView_) {
        const CGSize s = accessoryView_->bounds().size;
        accessoryView_->setFrame(
            CGRectMake(b.size.width - 10 - s.width, std::floor((b.size.height - s.height) / 2), s.width, s.height));
        // The accessory gives way to the delete button and to editing, and then takes no room from
        // the content. Otherwise a 30 wide one in a 320 wide cell starts at 280 and the content
        // ends at 270.
        accessoryView_->setHidden(deleteButton_ != nullptr || editing_);
        if (!deleteButton_ && !editing_) right = b.size.width - 20 - s.width;
    } else if (accessoryType_ != UITableViewCellAccessoryNone && !deleteButton_ && !editing_) {
        // Room for the mark that drawOverlay paints: its arrow and checkmark both lie within the
        // last 24 points.
        right = b.size.width - 30;
    }
    // Clamped at zero, as indentation and buttons can add up to more than a narrow cell has.
    contentView_->setFrame(CGRectMake(left, 0, std::max<CGFloat>(0, right - left), b.size.height));

    const CGRect c = contentView_->bounds();
    CGFloat x = 10;
    if (auto img = imageView_->image()) {
        const CGSize s = img->size();
        imageView_->setFrame(CGRectMake(10, std::floor((c.size.height - s.height) / 2), s.width, s.height));
        // Text starts 10 after the picture: a 30 wide picture puts it at 50, against 10 without
        // one.
        x = 10 + s.width + 10;
    } else {
        imageView_->setFrame(CGRectZero);
    }
    const CGFloat textWidth = std::max<CGFloat>(0, c.size.width - x - 10);
    switch (style_) {
    case UITableViewCellStyleDefault:
        textLabel_->setFrame(CGRectMake(x, 0, textWidth, c.size.height));
        break;
    case UITableViewCellStyleSubtitle: {
        const CGFloat h1 = textLabel_->font()->lineHeight(), h2 = detailTextLabel_->font()->lineHeight();
        // Without detail text the title is centred alone. With line heights of 22 and 17 in a 44
        // high cell, the total is 39, the title starts at 2 and the detail at 24.
        const bool hasDetail = !detailTextLabel_->text().empty();
        const CGFloat total = hasDetail ? h1 + h2 : h1;
        const CGFloat top = std::floor((c.size.height - total) / 2);
        textLabel_->setFrame(CGRectMake(x, top, textWidth, h1));
        detailTextLabel_->setFrame(CGRectMake(x, top + h1, textWidth, hasDetail ? h2 : 0));
        break;
    }
    case UITableViewCellStyleValue1: {
        // The detail text gets its full width first and the title takes the rest, less a gap of 6.
        // Of 300, a detail 80 wide leaves the title 214.
        const CGFloat dw = std::min(textWidth, sizeWithFont(detailTextLabel_->text(), detailTextLabel_->font()).width);
        textLabel_->setFrame(CGRectMake(x, 0, std::max<CGFloat>(0, textWidth - dw - 6), c.size.height));
        detailTextLabel_->setFrame(CGRectMake(x + textWidth - dw, 0, dw, c.size.height));
        break;
    }
    case UITableViewCellStyleValue2:
        // A fixed title column of 67 and a gap of 6, so the detail texts of rows with equal
        // pictures and indentation line up.
        textLabel_->setFrame(CGRectMake(x, 0, 67, c.size.height));
        detailTextLabel_->setFrame(CGRectMake(x + 73, 0, std::max<CGFloat>(0, textWidth - 73), c.size.height));
        break;
    }
}

// The control's look is painted here by the cell, while editControl_ serves to catch the tap. The
// circle spans 8 to 28, inside the 32 points that layoutSubviews keeps free at the left.
void UITableViewCell::drawOwnContent(CGContext& ctx, const CGRect& b) {
    UIView::drawOwnContent(ctx, b);
    if (editControl_) {
        // The red round "minus" of a deletable row in editing mode.
        const CGRect circle = CGRectMake(8, b.midY() - 10, 20, 20);
        ctx.setFillColor(0.85, 0.1, 0.1, 1);
        ctx.fillEllipseInRect(circle);
        ctx.setFillColor(1, 1, 1, 1);
        ctx.fillRect(CGRectMake(circle.origin.x + 5, circle.midY() - 1.5, 10, 3));
    }
}

namespace {
// Traces the outline from the upper left round to the right, down and back, with y growing
// downwards; closePath adds the left edge. Corners that are not rounded are plain points, so
// neighbouring rows join into one panel.
void groupPanelPath(CGContext& ctx, const CGRect& r, bool roundTop, bool roundBottom) {
    const CGFloat rad = 8, x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    ctx.beginPath();
    if (roundTop) {
        ctx.moveTo(x0, y0 + rad);
        ctx.addArc(x0 + rad, y0 + rad, rad, M_PI, 1.5 * M_PI, false);
        ctx.addLineTo(x1 - rad, y0);
        ctx.addArc(x1 - rad, y0 + rad, rad, 1.5 * M_PI, 2 * M_PI, false);
    } else {
        ctx.moveTo(x0, y0);
        ctx.addLineTo(x1, y0);
    }
    if (roundBottom) {
        ctx.addLineTo(x1, y1 - rad);
        ctx.addArc(x1 - rad, y1 - rad, rad, 0, 0.5 * M_PI, false);
        ctx.addLineTo(x0 + rad, y1);
        ctx.addArc(x0 + rad, y1 - rad, rad, 0.5 * M_PI, M_PI, false);
    } else {
        ctx.addLineTo(x1, y1);
        ctx.addLineTo(x0, y1);
    }
    ctx.closePath();
}
} // namespace

void UITableViewCell::drawBackground(CGContext& ctx, const CGRect& b) {
    if (groupPosition_ == GroupPosition::None) return UIView::drawBackground(ctx, b);
    // A row of a grouped table is its piece of the section's rounded panel.
    const bool top = groupPosition_ == GroupPosition::Top || groupPosition_ == GroupPosition::Single;
    const bool bottom = groupPosition_ == GroupPosition::Bottom || groupPosition_ == GroupPosition::Single;
    const CGRect r = CGRectInset(b, 0.5, 0);
    auto bg = presentedBackgroundColor();
    ctx.saveGState();
    ctx.setFillColor(bg ? *bg : UIColor(1, 1, 1, 1));
    groupPanelPath(ctx, CGRectMake(r.minX(), r.minY() + (top ? 0.5 : 0), r.width(), r.height() - (bottom ? 1 : 0)), top,
                   bottom);
    ctx.fillPath();
    ctx.setStrokeColor(0.67, 0.67, 0.67, 1);
    ctx.setLineWidth(1);
    // In Core Graphics, filling uses up the current path, so the outline is built again for the
    // stroke.
    groupPanelPath(ctx, CGRectMake(r.minX(), r.minY() + (top ? 0.5 : 0), r.width(), r.height() - (bottom ? 1 : 0)), top,
                   bottom);
    ctx.strokePath();
    ctx.restoreGState();
}

void UITableViewCell::drawOverlay(CGContext& ctx, const CGRect& b) {
    UIView::drawOverlay(ctx, b);
    const bool light = (selected_ || highlighted_) && selectionStyle_ != UITableViewCellSelectionStyleNone;
    // The same conditions under which layoutSubviews reserves room for a mark; outside them it
    // would run into the content or a button.
    if (!accessoryView_ && !deleteButton_ && !editing_) {
        if (accessoryType_ == UITableViewCellAccessoryDisclosureIndicator) {
            const CGFloat x = b.size.width - 18, y = b.midY();
            ctx.setStrokeColor(light ? UIColor(1, 1, 1, 1) : UIColor(0.5, 0.5, 0.5, 1));
            ctx.setLineWidth(3);
            ctx.beginPath();
            ctx.moveTo(x - 4, y - 5);
            ctx.addLineTo(x + 1, y);
            ctx.addLineTo(x - 4, y + 5);
            ctx.strokePath();
        } else if (accessoryType_ == UITableViewCellAccessoryCheckmark) {
            const CGFloat x = b.size.width - 24, y = b.midY();
            ctx.setStrokeColor(light ? UIColor(1, 1, 1, 1) : UIColor(0.2, 0.31, 0.52, 1));
            ctx.setLineWidth(3);
            ctx.beginPath();
            ctx.moveTo(x, y);
            ctx.addLineTo(x + 4, y + 5);
            ctx.addLineTo(x + 12, y - 6);
            ctx.strokePath();
        }
    }
    auto table = tableView();
    // The last row of a group needs no separator, as the panel's border already closes it. A cell
    // without a table draws none either.
    const bool lastInGroup = groupPosition_ == GroupPosition::Bottom || groupPosition_ == GroupPosition::Single;
    if (table && table->separatorStyle() != UITableViewCellSeparatorStyleNone && !lastInGroup) {
        auto c = table->separatorColor();
        ctx.setFillColor(c ? *c : UIColor(0.88, 0.88, 0.88, 1));
        const CGFloat inset = groupPosition_ == GroupPosition::None ? 0 : 1; // inside a grouped panel's border
        ctx.fillRect(CGRectMake(inset, b.size.height - 1, b.size.width - 2 * inset, 1));
    }
}

void UITableViewCell::touchesBegan(const UITouchSet& touches, UIEvent*) {
    auto t = touches.anyObject();
    if (!t) return;
    touchDown_ = true;
    // Window coordinates measure the finger's own travel, even if the cell moves beneath it as the
    // table scrolls.
    touchStart_ = t->windowLocation();
    if (auto table = tableView()) table->cellTouchBegan(this);
}

void UITableViewCell::touchesMoved(const UITouchSet& touches, UIEvent*) {
    auto t = touches.anyObject();
    if (!t || !touchDown_) return;
    const CGPoint p = t->windowLocation();
    const CGFloat dx = p.x - touchStart_.x, dy = p.y - touchStart_.y;
    // Mostly sideways travel counts as a swipe: 35 across and 5 down does, 35 across and 25 down
    // does not, and the touch then goes on as before.
    if (std::fabs(dx) >= 30 && std::fabs(dy) < 20) {
        // A sideways swipe: no selection, perhaps the delete button.
        touchDown_ = false;
        if (auto table = tableView()) {
            // Ends the touch without selecting before the swipe is reported. With touchDown_
            // already cleared, lifting the finger later reports nothing more and cannot select the
            // row.
            table->cellTouchEnded(this, false);
            table->cellSwiped(this);
        }
    }
}

void UITableViewCell::touchesEnded(const UITouchSet&, UIEvent*) {
    // False after a swipe or a cancelled touch, which have told the table already.
    if (!touchDown_) return;
    touchDown_ = false;
    if (auto table = tableView()) table->cellTouchEnded(this, true);
}

// Ends the touch on the table's side too, but without selecting the row.
void UITableViewCell::touchesCancelled(const UITouchSet&, UIEvent*) {
    if (!touchDown_) return;
    touchDown_ = false;
    if (auto table = tableView()) table->cellTouchEnded(this, false);
}
