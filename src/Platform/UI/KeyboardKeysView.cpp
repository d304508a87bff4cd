/*
 * Lays out an on-screen keyboard as a list of key rectangles, draws them and turns touches into
 * typing. rebuild() fills that list from the layout, the shift state, the candidate bar and the
 * input's types, so code that changes one of these must call it again. Touch handling and drawing
 * both read the list, and the pressed key is held as an index into it. A touch only highlights
 * until the finger lifts; then press() sends text or a key to the shared UIKeyboard, or switches
 * shift or layer here.
 */
#include "Platform/UI/KeyboardKeysView.h"

#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/UIFont.h"

#include <cctype>

namespace tarvel::ui {

namespace {

constexpr CGFloat kWidth = 320;
constexpr CGFloat kGap = 6;
// Measured from the top of one row to the top of the next; with 42-point keys, 12 points stay free
// between rows.
constexpr CGFloat kRowHeight = 54;
constexpr CGFloat kKeyHeight = 42;
// Ten keys with eleven gaps, side margins included, fill the width: (320 - 66) / 10 = 25.4 points.
constexpr CGFloat kKeyWidth = (kWidth - 11 * kGap) / 10;

const std::vector<std::vector<std::string>> kLetterRows = {
    {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p"},
    {"a", "s", "d", "f", "g", "h", "j", "k", "l"},
    {"z", "x", "c", "v", "b", "n", "m"},
};
// rebuild() reads rows 0 to 2 of whichever table is in use, so both need three rows.
const std::vector<std::vector<std::string>> kSymbolRows = {
    {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"},
    {"-", "/", ":", ";", "(", ")", "@", "&", "\""},
    {".", ",", "?", "!", "'", "_", "~"},
};

std::string upper(const std::string& s) {
    std::string out = s;
    // Works byte by byte, which suits these ASCII keys. The unsigned char cast matters because
    // toupper is undefined for negative values other than EOF.
    for (auto& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Label and typed text are the same string, so a shifted key both shows and types its capital.
KeyCap character(const std::string& text, const CGRect& frame) {
    return {KeyCap::Kind::Character, text, text, frame};
}

} // namespace

std::string returnKeyLabel(UIReturnKeyType type) {
    switch (type) {
    case UIReturnKeyDefault:
        return "换行";
    case UIReturnKeyGo:
        return "前往";
    case UIReturnKeyGoogle:
    case UIReturnKeyYahoo:
    case UIReturnKeySearch:
        return "搜索";
    case UIReturnKeyJoin:
        return "加入";
    case UIReturnKeyNext:
        return "下一项";
    case UIReturnKeyRoute:
        return "路线";
    case UIReturnKeySend:
        return "发送";
    case UIReturnKeyDone:
        return "完成";
    case UIReturnKeyEmergencyCall:
        return "紧急";
    }
    // Reached for a value that none of the cases names; it gets the default label.
    return "换行";
}

KeyboardKeysView::KeyboardKeysView(const CGRect& frame) : UIView(frame) {
    setBackgroundColor(UIColor::colorWithRed(0.82, 0.84, 0.87, 1));
    // Gives the view a usable letters layout even before the first prepare().
    rebuild();
}

// Resets layout, shift and highlight, but leaves the candidate bar as setCandidateBar() last set
// it.
void KeyboardKeysView::prepare(UIKeyboardType type, UIReturnKeyType returnKey) {
    type_ = type;
    returnKey_ = returnKey;
    switch (type) {
    case UIKeyboardTypeNumberPad:
    case UIKeyboardTypePhonePad:
    case UIKeyboardTypeDecimalPad:
        firstLayout_ = Layout::NumberPad;
        break;
    case UIKeyboardTypeNumbersAndPunctuation:
        firstLayout_ = Layout::Symbols;
        break;
    default:
        firstLayout_ = Layout::Letters;
        break;
    }
    layout_ = firstLayout_;
    shifted_ = false;
    // An index from the previous layout could name an unrelated key in the new list.
    pressed_ = -1;
    rebuild();
}

void KeyboardKeysView::setCandidateBar(bool shown) {
    if (candidate_ == shown) return;
    candidate_ = shown;
    // The bar only shifts the rows down; the order of the keys stays the same, so pressed_ still
    // names the same key.
    rebuild();
}

void KeyboardKeysView::rebuild() {
    keys_.clear();
    const CGFloat top = candidate_ ? UIKeyboard::kCandidateBarHeight : 0;
    // Without the bar, row 0 starts at 6 and row 3 at 6 + 3 * 54 = 168.
    auto rowY = [&](int row) { return top + kGap + row * kRowHeight; };
    if (layout_ == Layout::NumberPad) {
        // Three columns of digits; the key left of 0 is the decimal point or the phone's plus where they belong.
        const CGFloat w = (kWidth - 4 * kGap) / 3;
        auto at = [&](int row, int column) { return CGRectMake(kGap + column * (w + kGap), rowY(row), w, kKeyHeight); };
        // Digit 5 lands in row 4 / 3 = 1 and column 4 % 3 = 1, the middle of the pad.
        for (int d = 1; d <= 9; ++d)
            keys_.push_back(character(std::to_string(d), at((d - 1) / 3, (d - 1) % 3)));
        // For a plain number pad neither condition holds, and the place left of 0 stays blank.
        if (type_ == UIKeyboardTypeDecimalPad) keys_.push_back(character(".", at(3, 0)));
        if (type_ == UIKeyboardTypePhonePad) keys_.push_back(character("+", at(3, 0)));
        keys_.push_back(character("0", at(3, 1)));
        keys_.push_back({KeyCap::Kind::Delete, "", "", at(3, 2)});
    } else {
        const auto& rows = layout_ == Layout::Letters ? kLetterRows : kSymbolRows;
        for (int row = 0; row < 3; ++row) {
            const auto& keys = rows[static_cast<size_t>(row)];
            const auto n = static_cast<CGFloat>(keys.size());
            // Centres the row. Ten keys take 308 points and start at 6; nine take 276.6 and start
            // at 21.7.
            CGFloat x = (kWidth - (n * kKeyWidth + (n - 1) * kGap)) / 2;
            for (const auto& k : keys) {
                keys_.push_back(character(shifted_ ? upper(k) : k, CGRectMake(x, rowY(row), kKeyWidth, kKeyHeight)));
                x += kKeyWidth + kGap;
            }
        }
        // Shift (letters) or "#" (symbols) and delete beside the third row.
        const CGFloat side = 1.5 * kKeyWidth;
        // Ends at 6 + 38.1 = 44.1, clear of the seven middle keys, which start at 53.1.
        const CGRect left = CGRectMake(kGap, rowY(2), side, kKeyHeight);
        if (layout_ == Layout::Letters)
            keys_.push_back({KeyCap::Kind::Shift, "", "", left});
        else
            keys_.push_back(character("#", left));
        keys_.push_back({KeyCap::Kind::Delete, "", "", CGRectMake(kWidth - kGap - side, rowY(2), side, kKeyHeight)});
        // The bottom row: the other layer, a comma, the space bar and return.
        const CGFloat y = rowY(3);
        // Two key widths plus the gap between them, 56.8 points, so this key ends at 62.8 and the
        // next starts one gap later, at 68.8.
        keys_.push_back({KeyCap::Kind::Layer, layout_ == Layout::Letters ? "123" : "ABC", "",
                         CGRectMake(kGap, y, 2 * kKeyWidth + kGap, kKeyHeight)});
        keys_.push_back(character(layout_ == Layout::Letters ? "，" : "。",
                                  CGRectMake(2 * kKeyWidth + 3 * kGap, y, kKeyWidth, kKeyHeight)));
        // Runs from 100.2 to 251.2, which leaves one gap before the return key at 257.2.
        keys_.push_back({KeyCap::Kind::Space, "空格", " ", CGRectMake(3 * kKeyWidth + 4 * kGap, y, 5 * kKeyWidth + 4 * kGap, kKeyHeight)});
        keys_.push_back({KeyCap::Kind::Return, returnKeyLabel(returnKey_), "",
                         CGRectMake(kWidth - 2 * kGap - 2 * kKeyWidth, y, 2 * kKeyWidth + kGap, kKeyHeight)});
    }
    setNeedsDisplay();
}

int KeyboardKeysView::keyAt(CGPoint p) const {
    // The gaps belong to the nearest key, so a tap between keys still types one.
    int best = -1;
    // Keys must be closer than this to count, so a touch 6 points or more from every key gives -1.
    CGFloat bestDistance = kGap;
    for (size_t i = 0; i < keys_.size(); ++i) {
        const CGRect& f = keys_[i].frame;
        // Zero while the point lies within the key's horizontal span, otherwise the distance to
        // the nearer edge. The larger of the two axes decides: at x = 34 in the top row, "q" is
        // 2.6 away and "w" 3.4, so "q" wins. On a tie the earlier key stays.
        const CGFloat dx = std::max<CGFloat>({f.minX() - p.x, 0, p.x - f.maxX()});
        const CGFloat dy = std::max<CGFloat>({f.minY() - p.y, 0, p.y - f.maxY()});
        const CGFloat d = std::max(dx, dy);
        if (d < bestDistance || (d == 0 && best < 0)) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Only marks the key for drawing; nothing is typed until the finger lifts.
void KeyboardKeysView::touchesBegan(const UITouchSet& touches, UIEvent*) {
    if (auto t = touches.anyObject()) pressed_ = keyAt(t->locationInView(this));
    setNeedsDisplay();
}

void KeyboardKeysView::touchesMoved(const UITouchSet& touches, UIEvent*) {
    auto t = touches.anyObject();
    // Becomes -1 when the finger slides off the keys, which clears the highlight.
    const int now = t ? keyAt(t->locationInView(this)) : -1;
    if (now == pressed_) return;
    pressed_ = now;
    setNeedsDisplay();
}

void KeyboardKeysView::touchesEnded(const UITouchSet& touches, UIEvent*) {
    auto t = touches.anyObject();
    // Looked up afresh at the point of lifting, so the key typed is the one under the finger then,
    // and lifting away from the keys types nothing.
    const int key = t ? keyAt(t->locationInView(this)) : -1;
    // Cleared before press(), which may rebuild the list this index refers to.
    pressed_ = -1;
    setNeedsDisplay();
    if (key >= 0) press(keys_[static_cast<size_t>(key)]);
}

void KeyboardKeysView::touchesCancelled(const UITouchSet&, UIEvent*) {
    pressed_ = -1;
    setNeedsDisplay();
}

void KeyboardKeysView::press(const KeyCap& key) {
    // Holds the view alive until this method returns, even if the input's reaction to the key lets
    // go of the keyboard.
    auto keep = shared_from_this();
    auto& keyboard = UIKeyboard::shared();
    switch (key.kind) {
    case KeyCap::Kind::Character:
    case KeyCap::Kind::Space: {
        // The desktop's input method is composing: a typed letter would end the composition here while the
        // input method goes on with it. Its keys are its own until it commits or gives up, as physical keys are.
        if (keyboard.isComposing()) break;
        // Copied because key refers to an element of keys_, which rebuild() clears. The copy is
        // already a capital if shift was on.
        const std::string text = key.text;
        // Shift holds for one letter, as on the phone.
        if (shifted_) {
            shifted_ = false;
            rebuild();
        }
        keyboard.insertText(text);
        break;
    }
    case KeyCap::Kind::Delete:
        keyboard.pressKey(tarvel::host::Key::Backspace);
        break;
    case KeyCap::Kind::Return:
        keyboard.pressKey(tarvel::host::Key::Return);
        break;
    case KeyCap::Kind::Shift:
        // The capitals are stored in the keys themselves, so the list has to be rebuilt for them
        // to change.
        shifted_ = !shifted_;
        rebuild();
        break;
    case KeyCap::Kind::Layer:
        // The number pad has no Layer key, so only the two other layouts meet here.
        layout_ = layout_ == Layout::Letters ? Layout::Symbols : Layout::Letters;
        // Keeps shift off on the symbols layer, which has no shift key to release it.
        shifted_ = false;
        rebuild();
        break;
    }
}

void KeyboardKeysView::drawRect(const CGRect&) {
    CGContextRef ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    if (candidate_) {
        ctx->setFillColor(0.95, 0.95, 0.96, 1);
        ctx->fillRect(CGRectMake(0, 0, bounds().width(), UIKeyboard::kCandidateBarHeight));
    }
    const UIFontPtr letterFont = UIFont::systemFontOfSize(layout_ == Layout::NumberPad ? 22 : 18);
    const UIFontPtr wordFont = UIFont::systemFontOfSize(14);
    for (size_t i = 0; i < keys_.size(); ++i) {
        const KeyCap& key = keys_[i];
        const CGRect& f = key.frame;
        const bool character = key.kind == KeyCap::Kind::Character;
        // Shift also looks pressed while it is switched on, not just under a finger.
        const bool down = static_cast<int>(i) == pressed_ || (key.kind == KeyCap::Kind::Shift && shifted_);
        // Character keys are white, the function keys grey; a pressed key darkens.
        if (down)
            ctx->setFillColor(0.62, 0.65, 0.70, 1);
        else if (character || key.kind == KeyCap::Kind::Space)
            ctx->setFillColor(1, 1, 1, 1);
        else
            ctx->setFillColor(0.68, 0.71, 0.75, 1);
        ctx->beginPath();
        ctx->addRoundedRect(f, 5);
        ctx->fillPath();
        ctx->setFillColor(0.1, 0.1, 0.1, 1);
        ctx->setStrokeColor(0.1, 0.1, 0.1, 1);
        ctx->setLineWidth(1.5);
        const CGFloat cx = f.midX(), cy = f.midY();
        if (key.kind == KeyCap::Kind::Shift) {
            // An upward arrow.
            ctx->beginPath();
            ctx->moveTo(cx, cy - 9);
            ctx->addLineTo(cx + 8, cy);
            ctx->addLineTo(cx + 4, cy);
            ctx->addLineTo(cx + 4, cy + 8);
            ctx->addLineTo(cx - 4, cy + 8);
            ctx->addLineTo(cx - 4, cy);
            ctx->addLineTo(cx - 8, cy);
            ctx->closePath();
            // A filled arrow means shift is on, an outlined one that it is off.
            if (shifted_)
                ctx->fillPath();
            else
                ctx->strokePath();
        } else if (key.kind == KeyCap::Kind::Delete) {
            // A key cap pointing left with a cross in it.
            ctx->beginPath();
            ctx->moveTo(cx - 11, cy);
            ctx->addLineTo(cx - 5, cy - 7);
            ctx->addLineTo(cx + 10, cy - 7);
            ctx->addLineTo(cx + 10, cy + 7);
            ctx->addLineTo(cx - 5, cy + 7);
            ctx->closePath();
            ctx->strokePath();
            // The cross is centred at cx + 2, right of the key's middle, because the point of the
            // shape takes up its left side.
            ctx->strokeLineSegment(CGPointMake(cx - 1, cy - 3), CGPointMake(cx + 5, cy + 3));
            ctx->strokeLineSegment(CGPointMake(cx + 5, cy - 3), CGPointMake(cx - 1, cy + 3));
        } else {
            const UIFontPtr& font = character ? letterFont : wordFont;
            // Measured so that the label's middle falls on the key's middle, whatever its length.
            const CGSize size = sizeWithFont(key.label, font);
            drawAtPoint(key.label, CGPointMake(cx - size.width / 2, cy - size.height / 2), font);
        }
    }
}

} // namespace tarvel::ui
