#pragma once

#include "Platform/UI/UIKeyboard.h"
#include "Platform/UI/UIView.h"

#include <string>
#include <vector>

namespace tarvel::ui {

// One key of the on-screen keyboard: where it is (in the keys view), what it shows and what a tap on it does.
struct KeyCap {
    enum class Kind { Character, Space, Delete, Return, Shift, Layer };
    Kind kind = Kind::Character;
    std::string label; // what the key shows (empty for the pictured shift and delete keys)
    std::string text;  // what a Character key types
    CGRect frame;
};

// The on-screen keyboard's keys for the focused input's keyboard type: letters (with shift), digits and
// punctuation behind "123", a space bar and a return key named after the input's return key type; a number pad
// for number, decimal and phone fields. A tap on a key types it as the physical key would; the finger may slide
// to another key before it lifts, as on the phone.
class KeyboardKeysView : public UIView {
public:
    enum class Layout { Letters, Symbols, NumberPad };

    explicit KeyboardKeysView(const CGRect& frame);
    std::string className() const override { return "UIKeyboard"; }

    // Made ready for a newly focused input: its keys, unshifted, on their first layer.
    void prepare(UIKeyboardType type, UIReturnKeyType returnKey);
    void setCandidateBar(bool shown);
    Layout layout() const { return layout_; }
    bool isShifted() const { return shifted_; }
    const std::vector<KeyCap>& keys() const { return keys_; }

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    void drawRect(const CGRect& rect) override;

private:
    void rebuild();
    int keyAt(CGPoint point) const;
    void press(const KeyCap& key);

    Layout layout_ = Layout::Letters;
    Layout firstLayout_ = Layout::Letters;
    UIKeyboardType type_ = UIKeyboardTypeDefault;
    UIReturnKeyType returnKey_ = UIReturnKeyDefault;
    bool shifted_ = false;
    bool candidate_ = false;
    int pressed_ = -1;
    std::vector<KeyCap> keys_;
};

// What the return key says for a return key type.
std::string returnKeyLabel(UIReturnKeyType type);

} // namespace tarvel::ui
