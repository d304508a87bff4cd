#pragma once

#include "Platform/UI/ModalButtonBox.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIActionSheet;
class UIButton;
class UILabel;

class UIActionSheetDelegate {
public:
    virtual ~UIActionSheetDelegate() = default;
    // The user pressed a button; the sheet then dismisses itself with that index.
    virtual void clickedButtonAtIndex(UIActionSheet* actionSheet, int buttonIndex) {
        (void)actionSheet, (void)buttonIndex;
    }
    virtual void actionSheetCancel(UIActionSheet* actionSheet) { (void)actionSheet; }
    virtual void willPresentActionSheet(UIActionSheet* actionSheet) { (void)actionSheet; }
    virtual void didPresentActionSheet(UIActionSheet* actionSheet) { (void)actionSheet; }
    virtual void willDismissWithButtonIndex(UIActionSheet* actionSheet, int buttonIndex) {
        (void)actionSheet, (void)buttonIndex;
    }
    virtual void didDismissWithButtonIndex(UIActionSheet* actionSheet, int buttonIndex) {
        (void)actionSheet, (void)buttonIndex;
    }
};

enum UIActionSheetStyle {
    UIActionSheetStyleAutomatic = -1,
    UIActionSheetStyleDefault = 0,
    UIActionSheetStyleBlackTranslucent = 2,
    UIActionSheetStyleBlackOpaque = 1,
};

// A column of choices that slides up from the bottom of the screen over the dimmed screens. Button indices:
// the destructive button first (0), then the other buttons, the cancel button last. It shows in the same
// overlay as the alerts (above every window), is kept alive while shown, and is listed in visibleSheets().
class UIActionSheet : public tarvel::ui::ModalButtonBox {
public:
    UIActionSheet();
    ~UIActionSheet() override;
    std::string className() const override { return "UIActionSheet"; }

    // initWithTitle:delegate:cancelButtonTitle:destructiveButtonTitle:otherButtonTitles:
    static std::shared_ptr<UIActionSheet> initWithTitle(const std::optional<std::string>& title,
                                                        const std::shared_ptr<UIActionSheetDelegate>& delegate,
                                                        const std::optional<std::string>& cancelButtonTitle,
                                                        const std::optional<std::string>& destructiveButtonTitle,
                                                        const std::vector<std::string>& otherButtonTitles = {});

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(const std::optional<std::string>& title);
    std::shared_ptr<UIActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIActionSheetDelegate>& delegate) { delegate_ = delegate; }
    UIActionSheetStyle actionSheetStyle() const { return style_; }
    void setActionSheetStyle(UIActionSheetStyle style) { style_ = style; }

    // Buttons, visibility, dismissal and presses come from ModalButtonBox.
    void setCancelButtonIndex(int index);
    int destructiveButtonIndex() const { return destructiveIndex_; }
    void setDestructiveButtonIndex(int index);
    int firstOtherButtonIndex() const;

    // The sheet slides up over the whole screen, whatever view it is shown from.
    void showInView(const std::shared_ptr<UIView>& view);
    void showFromTabBar(const std::shared_ptr<UIView>& tabBar) { showInView(tabBar); }
    void showFromToolbar(const std::shared_ptr<UIView>& toolbar) { showInView(toolbar); }

    static std::vector<std::shared_ptr<UIActionSheet>> visibleSheets();
    static std::shared_ptr<UIActionSheet> topSheet();

    const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }
    void layoutSubviews() override;

protected:
    void styleButton(UIButton& button, int index) override;
    void notifyClicked(int buttonIndex) override;
    void notifyWillDismiss(int buttonIndex) override;
    void notifyDidDismiss(int buttonIndex) override;

private:
    CGFloat sheetHeight() const;

    std::optional<std::string> title_;
    std::weak_ptr<UIActionSheetDelegate> delegate_;
    UIActionSheetStyle style_ = UIActionSheetStyleAutomatic;
    int destructiveIndex_ = -1;
    std::shared_ptr<UILabel> titleLabel_;
};

using UIActionSheetPtr = std::shared_ptr<UIActionSheet>;
