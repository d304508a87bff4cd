/*
 * Provides a fixed 320 x 480 screen for host tests, and a view that logs the touches delivered to
 * it. DemoTree builds and shows the window in its constructor and hides it in its destructor, so
 * its lifetime is the time on screen. Tests depend on the exact frames, texts, colours and order
 * of the views, so a change here also changes expected pixels and dump lines.
 */
#pragma once

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIView.h"
#include "Platform/UI/UIWindow.h"

#include <memory>
#include <string>
#include <vector>

// A view that keeps the touches it got: what a button would see.
class TouchRecorder : public UIView {
public:
    using UIView::UIView;
    std::string className() const override { return "TouchRecorder"; }
    struct Seen {
        char phase; // 'b'egan 'm'oved 'e'nded 'c'ancelled
        // In this view's own coordinates, or (0, 0) when the touch set was empty.
        CGPoint point;
        // The main run loop's clock at delivery, in seconds.
        double time;
    };
    std::vector<Seen> seen;
    // Counts lifts wherever they happen, so a drag that ends outside the view is still one tap,
    // while a cancelled touch is none.
    int taps() const {
        int n = 0;
        for (auto& s : seen)
            n += s.phase == 'e';
        return n;
    }
    // The four overrides log and stop there; UIView's own handling is not called.
    void touchesBegan(const UITouchSet& t, UIEvent*) override { note('b', t); }
    void touchesMoved(const UITouchSet& t, UIEvent*) override { note('m', t); }
    void touchesEnded(const UITouchSet& t, UIEvent*) override { note('e', t); }
    void touchesCancelled(const UITouchSet& t, UIEvent*) override { note('c', t); }

private:
    // Logs one entry per call, even if the set holds several touches.
    void note(char phase, const UITouchSet& t) {
        auto touch = t.anyObject();
        seen.push_back({phase, touch ? touch->locationInView(this) : CGPoint{}, tarvel::RunLoop::main().now()});
    }
};

// A screen of the kind the client shows: a white window, a title label, a red band, a button-like view with a
// caption, a tagged and a named view, and a hidden panel with a child that must not show.
struct DemoTree {
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UILabel> title;
    std::shared_ptr<UIView> band;
    std::shared_ptr<TouchRecorder> button;
    std::shared_ptr<TouchRecorder> tagged;
    std::shared_ptr<TouchRecorder> named;
    std::shared_ptr<UIView> hiddenPanel;
    std::shared_ptr<UIButton> send;
    int sends = 0;

    DemoTree() {
        window = std::make_shared<UIWindow>(CGRect{CGPoint{0, 0}, CGSize{320, 480}});
        window->setBackgroundColor(UIColor::whiteColor());

        title = std::make_shared<UILabel>(CGRect{CGPoint{10, 30}, CGSize{300, 24}});
        title->setText("论坛首页");
        window->addSubview(title);

        band = std::make_shared<UIView>(CGRect{CGPoint{0, 100}, CGSize{320, 50}});
        band->setBackgroundColor(UIColor::redColor());
        window->addSubview(band);

        button = std::make_shared<TouchRecorder>(CGRect{CGPoint{100, 200}, CGSize{120, 40}});
        button->setBackgroundColor(UIColor::blueColor());
        // The frame is relative to the button, which puts the caption at (110, 205) in the window.
        auto caption = std::make_shared<UILabel>(CGRect{CGPoint{10, 5}, CGSize{100, 30}});
        caption->setText("确定");
        button->addSubview(caption);
        window->addSubview(button);

        tagged = std::make_shared<TouchRecorder>(CGRect{CGPoint{0, 300}, CGSize{100, 40}});
        tagged->setTag(7);
        window->addSubview(tagged);

        named = std::make_shared<TouchRecorder>(CGRect{CGPoint{200, 300}, CGSize{100, 40}});
        named->setIdentifier("loginButton");
        window->addSubview(named);

        hiddenPanel = std::make_shared<UIView>(CGRect{CGPoint{0, 400}, CGSize{320, 80}});
        hiddenPanel->setHidden(true);
        // The label is not hidden itself; only its parent is, so a search by text has to take
        // ancestors into account to skip it.
        auto secret = std::make_shared<UILabel>(CGRect{CGPoint{0, 0}, CGSize{100, 20}});
        secret->setText("不该看见");
        hiddenPanel->addSubview(secret);
        window->addSubview(hiddenPanel);

        send = UIButton::buttonWithType(UIButtonTypeCustom);
        send->setFrame(CGRect{CGPoint{220, 40}, CGSize{90, 30}});
        send->setTitle("发表", UIControlStateNormal);
        // The handler keeps a pointer to this tree, so the tree must stay where it was built. A
        // copy would share the views, and its taps would still count in the first one.
        send->addTarget([this](UIControl*, UIEvent*) { ++sends; }, UIControlEventTouchUpInside);
        window->addSubview(send);

        window->makeKeyAndVisible();
    }
    // Undoes makeKeyAndVisible, so the window does not stay showing for the next test even if
    // something else still holds it.
    ~DemoTree() { window->setHidden(true); }
};
