#pragma once

#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UIKeyboard.h"
#include "Platform/UI/UINavigationBar.h" // UIBarStyle
#include "Platform/UI/UIView.h"

#include <memory>
#include <string>
#include <vector>

class UISearchBar;
class UITextField;
class UIButton;

class UISearchBarDelegate {
public:
    virtual ~UISearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(UISearchBar* searchBar) { return (void)searchBar, true; }
    virtual void searchBarTextDidBeginEditing(UISearchBar* searchBar) { (void)searchBar; }
    virtual bool searchBarShouldEndEditing(UISearchBar* searchBar) { return (void)searchBar, true; }
    virtual void searchBarTextDidEndEditing(UISearchBar* searchBar) { (void)searchBar; }
    // After every user edit of the text (never for text set in code).
    virtual void textDidChange(UISearchBar* searchBar, const std::string& searchText) {
        (void)searchBar, (void)searchText;
    }
    virtual bool shouldChangeTextInRange(UISearchBar* searchBar, NSRange range, const std::string& text) {
        return (void)searchBar, (void)range, (void)text, true;
    }
    // The keyboard's search key.
    virtual void searchBarSearchButtonClicked(UISearchBar* searchBar) { (void)searchBar; }
    virtual void searchBarCancelButtonClicked(UISearchBar* searchBar) { (void)searchBar; }
    virtual void selectedScopeButtonIndexDidChange(UISearchBar* searchBar, int selectedScope) {
        (void)searchBar, (void)selectedScope;
    }
};

// The search field on a tinted bar, with an optional cancel button at its right and an optional row of scope
// buttons under it. Its text field is the first responder while the user types; the keyboard's return key is
// the search key.
class UISearchBar : public UIView, public NibConnectable {
public:
    UISearchBar();
    explicit UISearchBar(const CGRect& frame);
    ~UISearchBar() override;
    std::string className() const override { return "UISearchBar"; }

    static constexpr CGFloat kBarHeight = 44;
    static constexpr CGFloat kScopeBarHeight = 44;

    std::string text() const;
    // Set in code: the delegate hears nothing.
    void setText(const std::string& text);
    std::string placeholder() const;
    void setPlaceholder(const std::string& placeholder);
    const std::string& prompt() const { return prompt_; }
    void setPrompt(const std::string& prompt) { prompt_ = prompt; }
    UIColorPtr tintColor() const { return tint_; }
    void setTintColor(const UIColorPtr& tint);
    UIBarStyle barStyle() const { return barStyle_; }
    void setBarStyle(UIBarStyle style);
    bool showsCancelButton() const { return showsCancel_; }
    void setShowsCancelButton(bool shows) { setShowsCancelButton(shows, false); }
    void setShowsCancelButton(bool shows, bool animated);
    UIKeyboardType keyboardType() const;
    void setKeyboardType(UIKeyboardType type);

    const std::vector<std::string>& scopeButtonTitles() const { return scopeTitles_; }
    void setScopeButtonTitles(const std::vector<std::string>& titles);
    int selectedScopeButtonIndex() const { return selectedScope_; }
    // In code: the delegate hears nothing.
    void setSelectedScopeButtonIndex(int index);
    bool showsScopeBar() const { return showsScope_; }
    void setShowsScopeBar(bool shows);

    std::shared_ptr<UISearchBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UISearchBarDelegate>& delegate) { delegate_ = delegate; }

    const std::shared_ptr<UITextField>& searchField() const { return field_; }
    const std::shared_ptr<UIButton>& cancelButton() const { return cancel_; }

    // The bar's focus is its field's.
    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isEditing() const;

    CGSize sizeThatFits(CGSize size) const override;
    // The field and buttons follow the bar's size at once (they depend on nothing else).
    void setFrame(const CGRect& frame) override;
    void setBounds(const CGRect& bounds) override;
    void layoutSubviews() override;
    void drawRect(const CGRect& rect) override;

    bool setNibProperty(const std::string& key, const nlohmann::ordered_json& value) override;
    // The interface file's "delegate" connections.
    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

private:
    class FieldDelegate;
    void cancelTapped();
    void scopeTapped(int index);
    void rebuildScopeButtons();

    std::shared_ptr<UITextField> field_;
    std::shared_ptr<UIButton> cancel_;
    std::vector<std::shared_ptr<UIButton>> scopeButtons_;
    std::shared_ptr<FieldDelegate> fieldDelegate_;
    std::weak_ptr<UISearchBarDelegate> delegate_;
    std::string prompt_;
    UIColorPtr tint_;
    UIBarStyle barStyle_ = UIBarStyleDefault;
    bool showsCancel_ = false;
    std::vector<std::string> scopeTitles_;
    int selectedScope_ = 0;
    bool showsScope_ = false;
};

using UISearchBarPtr = std::shared_ptr<UISearchBar>;
