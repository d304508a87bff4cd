#pragma once

#include "Platform/UI/NSIndexPath.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIView.h"

#include <string>

class UITableView;
class UIButton;

enum UITableViewCellStyle {
    UITableViewCellStyleDefault = 0, // a title (and an optional picture) on the left
    UITableViewCellStyleValue1,      // title on the left, detail right-aligned in blue-grey
    UITableViewCellStyleValue2,      // a small blue right-aligned title column, then a bold detail
    UITableViewCellStyleSubtitle,    // title above a grey detail line
};

enum UITableViewCellSelectionStyle {
    UITableViewCellSelectionStyleNone = 0,
    UITableViewCellSelectionStyleBlue,
    UITableViewCellSelectionStyleGray,
};

enum UITableViewCellAccessoryType {
    UITableViewCellAccessoryNone = 0,
    UITableViewCellAccessoryDisclosureIndicator,
    UITableViewCellAccessoryDetailDisclosureButton,
    UITableViewCellAccessoryCheckmark,
};

enum UITableViewCellEditingStyle {
    UITableViewCellEditingStyleNone = 0,
    UITableViewCellEditingStyleDelete,
    UITableViewCellEditingStyleInsert,
};

enum UITableViewCellSeparatorStyle {
    UITableViewCellSeparatorStyleNone = 0,
    UITableViewCellSeparatorStyleSingleLine,
    UITableViewCellSeparatorStyleSingleLineEtched,
};

// One row of a table. Its own subviews go into contentView. A touch on the row highlights it and, when it lifts
// without having become a scroll, selects it through the table; a sideways swipe offers the delete button where
// the table allows deleting.
class UITableViewCell : public UIView {
public:
    UITableViewCell();
    explicit UITableViewCell(const CGRect& frame);
    UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier);
    ~UITableViewCell() override;
    std::string className() const override { return "UITableViewCell"; }

    UITableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    virtual void prepareForReuse() {}

    const std::shared_ptr<UIView>& contentView() const { return contentView_; }
    const std::shared_ptr<UILabel>& textLabel() const { return textLabel_; }
    // Nil for the default style.
    const std::shared_ptr<UILabel>& detailTextLabel() const { return detailTextLabel_; }
    const std::shared_ptr<UIImageView>& imageView() const { return imageView_; }

    std::shared_ptr<UIView> backgroundView() const { return backgroundView_; }
    void setBackgroundView(const std::shared_ptr<UIView>& v);
    std::shared_ptr<UIView> selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(const std::shared_ptr<UIView>& v);

    UITableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(UITableViewCellAccessoryType t);
    std::shared_ptr<UIView> accessoryView() const { return accessoryView_; }
    void setAccessoryView(const std::shared_ptr<UIView>& v);
    UITableViewCellAccessoryType editingAccessoryType() const { return editingAccessoryType_; }
    void setEditingAccessoryType(UITableViewCellAccessoryType t) { editingAccessoryType_ = t; }

    UITableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(UITableViewCellSelectionStyle s);
    bool isSelected() const { return selected_; }
    void setSelected(bool s) { setSelected(s, false); }
    virtual void setSelected(bool selected, bool animated);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h) { setHighlighted(h, false); }
    virtual void setHighlighted(bool highlighted, bool animated);

    bool isEditing() const { return editing_; }
    void setEditing(bool e) { setEditing(e, false); }
    virtual void setEditing(bool editing, bool animated);
    bool showingDeleteConfirmation() const { return deleteButton_ != nullptr; }
    // The delete button while it shows (tap it to delete the row).
    std::shared_ptr<UIButton> deleteConfirmationButton() const { return deleteButton_; }
    int indentationLevel() const { return indentationLevel_; }
    void setIndentationLevel(int l) {
        indentationLevel_ = l;
        setNeedsLayout();
    }
    CGFloat indentationWidth() const { return indentationWidth_; }
    void setIndentationWidth(CGFloat w) {
        indentationWidth_ = w;
        setNeedsLayout();
    }

    void layoutSubviews() override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

    // --- kept by the table
    std::shared_ptr<UITableView> tableView() const;
    void setTableView(UITableView* table) { table_ = table; }
    void showDeleteConfirmation(const std::string& title);
    void hideDeleteConfirmation();

protected:
    void drawOwnContent(CGContext& ctx, const CGRect& bounds) override;
    void drawBackground(CGContext& ctx, const CGRect& bounds) override;
    void drawOverlay(CGContext& ctx, const CGRect& bounds) override;

private:
    friend class UITableView;
    void applyHighlight();
    void setupLabels();

    UITableViewCellStyle style_ = UITableViewCellStyleDefault;
    std::string reuseIdentifier_;
    std::shared_ptr<UIView> contentView_;
    std::shared_ptr<UILabel> textLabel_, detailTextLabel_;
    std::shared_ptr<UIImageView> imageView_;
    std::shared_ptr<UIView> backgroundView_, selectedBackgroundView_, defaultSelectedBackground_;
    std::shared_ptr<UIView> accessoryView_;
    std::shared_ptr<UIButton> deleteButton_, editControl_;
    UITableViewCellAccessoryType accessoryType_ = UITableViewCellAccessoryNone;
    UITableViewCellAccessoryType editingAccessoryType_ = UITableViewCellAccessoryNone;
    UITableViewCellSelectionStyle selectionStyle_ = UITableViewCellSelectionStyleBlue;
    bool selected_ = false, highlighted_ = false, editing_ = false;
    int indentationLevel_ = 0;
    CGFloat indentationWidth_ = 10;
    UITableView* table_ = nullptr; // cleared by the table when it lets the cell go
    UITableViewCellEditingStyle editStyle_ = UITableViewCellEditingStyleNone; // shown while editing
    // In a grouped table: where the row sits in its section (the panel's rounded corners follow it).
    enum class GroupPosition { None, Top, Middle, Bottom, Single } groupPosition_ = GroupPosition::None;
    // The touch on this row began here (an end without a begin is ignored).
    bool touchDown_ = false;
    CGPoint touchStart_{};
};

using UITableViewCellPtr = std::shared_ptr<UITableViewCell>;
