// A demo screen for the hosts: a title, a coloured band, a counter that grows with every tap on its button and
// a label that shows what was typed. Nothing of the forum; only views, touches and the run loop.

#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/UI/HostHooks.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIView.h"
#include "Platform/UI/UIWindow.h"

#include <iostream>
#include <memory>
#include <string>

namespace {

// Counts the taps that end inside it.
class TapCounter : public UIView {
public:
    using UIView::UIView;
    std::string className() const override { return "TapCounter"; }
    std::function<void()> onTap;
    // A finger that slides off before lifting does not count. The point is taken in this view's
    // own coordinates, as pointInside expects, and an unset onTap is skipped.
    void touchesEnded(const UITouchSet& touches, UIEvent*) override {
        auto t = touches.anyObject();
        if (t && pointInside(t->locationInView(this), nullptr) && onTap) onTap();
    }
};

// Holds the window, the two labels that change and the state they show. The callbacks set in
// build() capture this object's address, so it must neither move nor be destroyed while they can
// still be called.
struct DemoScreen {
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UILabel> count;
    std::shared_ptr<UILabel> typed;
    int taps = 0;
    std::string text;

    void build() {
        window = std::make_shared<UIWindow>(CGRect{CGPoint{0, 0}, CGSize{320, 480}});
        window->setBackgroundColor(UIColor::whiteColor());

        auto bar = std::make_shared<UIView>(CGRect{CGPoint{0, 20}, CGSize{320, 44}});
        // Dividing by 255.0 keeps the fraction: 80 / 255.0 is about 0.31, whereas integer division
        // would give 0.
        bar->setBackgroundColor(UIColor::colorWithRed(80 / 255.0, 180 / 255.0, 210 / 255.0, 1));
        auto title = std::make_shared<UILabel>(CGRect{CGPoint{0, 0}, CGSize{320, 44}});
        title->setText("演示 Demo");
        title->setTextAlignment(NSTextAlignmentCenter);
        title->setTextColor(UIColor::whiteColor());
        title->setBackgroundColor(UIColor::clearColor());
        bar->addSubview(title);
        window->addSubview(bar);

        auto button = std::make_shared<TapCounter>(CGRect{CGPoint{60, 120}, CGSize{200, 44}});
        button->setIdentifier("countButton");
        button->setBackgroundColor(UIColor::colorWithRed(34 / 255.0, 125 / 255.0, 169 / 255.0, 1));
        auto caption = std::make_shared<UILabel>(CGRect{CGPoint{0, 0}, CGSize{200, 44}});
        caption->setText("点我");
        caption->setTextAlignment(NSTextAlignmentCenter);
        caption->setTextColor(UIColor::whiteColor());
        caption->setBackgroundColor(UIColor::clearColor());
        button->addSubview(caption);
        window->addSubview(button);

        count = std::make_shared<UILabel>(CGRect{CGPoint{20, 180}, CGSize{280, 24}});
        count->setTag(1);
        count->setText("taps: 0");
        window->addSubview(count);

        typed = std::make_shared<UILabel>(CGRect{CGPoint{20, 220}, CGSize{280, 24}});
        typed->setTag(2);
        typed->setText("");
        window->addSubview(typed);

        // The count is raised before it is shown, so the first tap reads "taps: 1".
        button->onTap = [this] { count->setText("taps: " + std::to_string(++taps)); };
        // Inserted text is added to what is already there, and the label gets the whole string
        // again.
        tarvel::host::textInputHooks().insertText = [this](const std::string& t) {
            text += t;
            typed->setText(text);
            return true;
        };
        tarvel::host::textInputHooks().pressKey = [this](tarvel::host::Key k) {
            if (k == tarvel::host::Key::Backspace && !text.empty()) {
                // Drop one whole UTF-8 character.
                size_t i = text.size() - 1;
                // UTF-8 continuation bytes have the top bits 10, so stepping back over them finds
                // the lead byte. For "a点" (61 E7 82 B9) i goes from 3 to 1, and erasing from there
                // leaves "a".
                while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
                    --i;
                text.erase(i);
            } else if (k == tarvel::host::Key::Return) {
                // Return starts the line afresh; other keys, and Backspace on empty text, leave it
                // as it is.
                text.clear();
            }
            typed->setText(text);
            return true;
        };
        window->makeKeyAndVisible();
    }
};

} // namespace

int main(int argc, char** argv) {
    tarvel::host::HostOptions options;
    std::string error;
    if (!tarvel::host::parseHostOptions(argc, argv, options, &error)) {
        std::cerr << "ui-demo: " << error << "\n";
        return 2;
    }
    // Arguments the host parser left over are refused, as the demo has none of its own.
    if (!options.rest.empty()) {
        std::cerr << "usage: ui-demo [--headless] [--script FILE] [--out DIR] [--scale N]\n";
        return 2;
    }
    DemoScreen screen;
    tarvel::host::setStatusBarStyle(tarvel::host::StatusBarStyle::BlackOpaque);
    // The views are built in a callback handed to the host, not before it starts. The screen lives
    // on this stack frame and so outlasts the run loop that uses its callbacks.
    return tarvel::host::runHost(options, [&] { screen.build(); });
}
