#pragma once

#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UIView.h"

#include <memory>
#include <string>
#include <vector>

class UIPickerView;

class UIPickerViewDataSource {
public:
    virtual ~UIPickerViewDataSource() = default;
    virtual int numberOfComponentsInPickerView(UIPickerView* pickerView) = 0;
    virtual int numberOfRowsInComponent(UIPickerView* pickerView, int component) = 0;
};

class UIPickerViewDelegate {
public:
    virtual ~UIPickerViewDelegate() = default;
    virtual std::string titleForRow(UIPickerView* pickerView, int row, int component) {
        return (void)pickerView, (void)row, (void)component, std::string();
    }
    // The user's choice only (a drag that settled on a row, a tap on a row); never selectRow in code or a reload.
    virtual void didSelectRow(UIPickerView* pickerView, int row, int component) {
        (void)pickerView, (void)row, (void)component;
    }
    // 0: the components share the width equally.
    virtual CGFloat widthForComponent(UIPickerView* pickerView, int component) {
        return (void)pickerView, (void)component, 0;
    }
    virtual CGFloat rowHeightForComponent(UIPickerView* pickerView, int component) {
        return (void)pickerView, (void)component, 0;
    }
};

// Spinning columns of rows; the row under the centre line of each column is its selection. A drag spins a
// column and, once the finger lifts, it settles on the nearest row; a tap on a row above or below the centre
// selects that row. Both tell the delegate; selectRow in code and reloads do not. Selections are kept through
// reloads, clamped to the rows there are.
class UIPickerView : public UIView, public NibConnectable {
public:
    UIPickerView();
    explicit UIPickerView(const CGRect& frame);
    ~UIPickerView() override;
    std::string className() const override { return "UIPickerView"; }

    static constexpr CGFloat kDefaultHeight = 216;
    static constexpr CGFloat kRowHeight = 44;

    std::shared_ptr<UIPickerViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<UIPickerViewDataSource>& d);
    std::shared_ptr<UIPickerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIPickerViewDelegate>& d);
    bool showsSelectionIndicator() const { return showsIndicator_; }
    void setShowsSelectionIndicator(bool shows);

    int numberOfComponents() const;
    int numberOfRowsInComponent(int component) const;
    void reloadAllComponents();
    void reloadComponent(int component);
    // -1 for a component without rows (or out of range).
    int selectedRowInComponent(int component) const;
    // In code: no delegate call. Out-of-range components are ignored; the row is clamped.
    void selectRow(int row, int component, bool animated);
    CGSize rowSizeForComponent(int component) const;
    // The selected rows' titles joined by " | " (what dumps show).
    std::string selectedTitlesText() const;

    // Where a component's column lies in the view.
    CGRect columnRect(int component) const;

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(const CGRect& rect) override;

    bool setNibProperty(const std::string& key, const nlohmann::ordered_json& value) override;
    // The interface file's "delegate" and "dataSource" connections.
    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

private:
    struct Column {
        int rows = 0;
        int selected = -1;
    };
    void reload(bool all, int component);
    CGFloat rowHeight(int component) const;
    int componentAt(CGPoint p) const;
    void userSelect(int component, int row);

    std::weak_ptr<UIPickerViewDataSource> dataSource_;
    std::weak_ptr<UIPickerViewDelegate> delegate_;
    bool showsIndicator_ = false;
    std::vector<Column> columns_;
    bool loaded_ = false;

    // The finger spinning a column.
    int dragComponent_ = -1;
    CGPoint touchStart_{};
    CGFloat dragShift_ = 0; // points the column moved (positive: rows move down)
    bool dragging_ = false;
};

using UIPickerViewPtr = std::shared_ptr<UIPickerView>;
