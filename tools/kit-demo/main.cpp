// Shows a long forum post in a rich view the way the thread screen lays post bodies out: text wrapped
// character by character, bold blue links, smileys and pictures. Headless: writes the screen before a link is
// touched and while it is held down (every piece of the wrapped link highlighted), then lifts the finger,
// prints the click and writes the whole post.

#include "Classes/ZBLibrary/Components/view/RichView/ZBRichView.h"
#include "Classes/ZBLibrary/Components/view/ZBFadeImageView.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/Graphics/UIImage.h"
#include "Classes/ZBLibrary/Components/view/ZBAlertView.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UIWindow.h"

#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

// These numbers are handed in with the link and picture elements. main later reads them back
// through actionType() to tell a link from a picture, so the two must differ.
constexpr unsigned kPictureAction = 100;
constexpr unsigned kLinkAction = 101;
constexpr CGFloat kFontSize = 15;

class DemoRichView : public ZBRichView {
public:
    using ZBRichView::ZBRichView;
    // Replaces the base class's reaction with a line on stdout, which makes the click visible
    // without a screen.
    void clickedAction(unsigned type, const std::string& title) override {
        std::cout << "clicked type " << type << ": " << title << "\n";
    }
};

// Builds a new attribute object on each call, so no two runs of text share one that a later change
// could alter.
ZBTextAttributePtr bodyStyle() {
    auto attr = ZBTextAttribute::init();
    attr->setFont(UIFont::systemFontOfSize(kFontSize));
    attr->setColor(UIColor::blackColor());
    return attr;
}

ZBTextAttributePtr linkStyle() {
    auto attr = ZBTextAttribute::init();
    attr->setFont(UIFont::boldSystemFontOfSize(kFontSize));
    attr->setColor(UIColor::blueColor());
    return attr;
}

// Plain text passes false, action 0 and an empty string where link() passes true, kLinkAction and
// the address, so main's search for kLinkAction passes it by.
void text(ZBRichView& v, const std::string& s) {
    v.putStringAutoChangeLine(s, bodyStyle(), false, 0, "");
}
// The address is used twice: as the visible text, which may wrap over several lines, and as the
// string that goes with the action.
void link(ZBRichView& v, const std::string& url) {
    v.putStringAutoChangeLine(url, linkStyle(), true, kLinkAction, url);
}
void smiley(ZBRichView& v, const std::string& name) {
    v.putImage(name + ".png", CGSizeMake(20, 20), false, 0);
}
// Shows a bundled placeholder image; `address` is passed along only as the action's string. The
// view's frame and the size given to putImageView are both 240 by 180 and should change together.
void bigPicture(ZBRichView& v, const std::string& address) {
    auto picture = std::make_shared<ZBFadeImageView>(CGRectMake(0, 0, 240, 180));
    picture->setBackgroundColor(UIColor::clearColor());
    picture->setContentMode(UIViewContentModeScaleAspectFit);
    picture->setImage(UIImage::imageNamed("post_pic_default.png"));
    v.putImageView(picture, CGSizeMake(240, 180), true, kPictureAction, address);
}

// Fills the view in reading order, since each put call continues where the one before it stopped.
// The height of 10 in the first frame is only a start value that resizeHeight() replaces.
std::shared_ptr<DemoRichView> buildPost(CGFloat width) {
    auto v = std::make_shared<DemoRichView>(CGRectMake(10, 8, width, 10));
    v->setSpan_y_manual(10);
    text(*v, "周末和几位坛友一起去了城东新开的湿地公园，天气特别好，拍了不少照片，分享给大家看看。");
    smiley(*v, "em01");
    smiley(*v, "em02");
    v->putReturn();
    text(*v, "公园入口在地铁三号线终点站出来右转大约五百米，门票免费，停车场周末比较紧张，建议坐公交或者骑车过去。"
             "路线和开放时间可以看官方的说明：");
    link(*v, "http://www.tarvel.example.com/news/2012/wetland-park-opening.html");
    v->putReturn();
    bigPicture(*v, "http://bbs.tarvel.example.com/data/attachment/forum/201212/10/park01.jpg");
    v->putReturn();
    text(*v, "湖边的栈道很长，走一圈差不多一个半小时，中间有两个观鸟台，带小朋友的话记得带望远镜");
    smiley(*v, "em05");
    text(*v, "。园区里还有一家小咖啡馆，拿铁味道不错，价格也还算合理（We had two lattes and a cheesecake）。");
    v->putReturn();
    text(*v, "更多照片放在相册里了：");
    link(*v, "http://bbs.tarvel.example.com/album.php?uid=10086&albumid=2012");
    text(*v, " 欢迎大家去看看，有什么问题可以回帖问我");
    smiley(*v, "em12");
    smiley(*v, "em13");
    v->putReturn();
    // Has to follow the last put call: buildScreen sizes the card and the scroll content from the
    // height this leaves in the frame.
    v->resizeHeight();
    return v;
}

// Hands back two things: the window, which the caller holds for the whole run, and through `post`
// the rich view that main searches for the link and touches.
std::shared_ptr<UIWindow> buildScreen(std::shared_ptr<DemoRichView>& post) {
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    window->setBackgroundColor(UIColor::colorWithRed(230 / 255.0, 230 / 255.0, 232 / 255.0, 1));

    auto bar = std::make_shared<UIView>(CGRectMake(0, 20, 320, 44));
    bar->setBackgroundColor(UIColor::colorWithRed(34 / 255.0, 125 / 255.0, 169 / 255.0, 1));
    auto title = std::make_shared<UILabel>(CGRectMake(0, 0, 320, 44));
    title->setText("湿地公园一日游");
    title->setFont(UIFont::boldSystemFontOfSize(18));
    title->setTextAlignment(NSTextAlignmentCenter);
    title->setTextColor(UIColor::whiteColor());
    title->setBackgroundColor(UIColor::clearColor());
    bar->addSubview(title);
    window->addSubview(bar);

    // Starts where the bar ends (20 + 44 = 64) and fills the rest of the 480 point window with its
    // 416 points.
    auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 64, 320, 416));
    auto card = std::make_shared<UIView>(CGRectMake(5, 40, 310, 10));
    card->setBackgroundColor(UIColor::whiteColor());
    card->layer()->setCornerRadius(5);
    auto author = std::make_shared<UILabel>(CGRectMake(10, 8, 200, 24));
    author->setText("湖畔散步者  楼主");
    author->setFont(UIFont::boldSystemFontOfSize(14));
    author->setTextColor(UIColor::colorWithRed(11 / 255.0, 104 / 255.0, 148 / 255.0, 1));
    author->setBackgroundColor(UIColor::clearColor());
    scroll->addSubview(author);
    // Replaces the frame given at construction. The label now ends at 10 + 24 = 34, above the card
    // that starts at 40.
    author->setFrame(CGRectMake(15, 10, 290, 24));

    // 290 is the card's 310 less a margin of 10 on either side; buildPost places the view at x =
    // 10 to match.
    post = buildPost(290);
    // The 16 is the post's top offset of 8 and the same again below it. A post 600 high gives a
    // card of 616 and, with 40 above and 10 below, a scroll content of 666.
    card->setFrame(CGRectMake(5, 40, 310, post->frame().size.height + 16));
    card->addSubview(post);
    scroll->addSubview(card);
    scroll->setContentSize(CGSizeMake(320, 40 + card->frame().size.height + 10));
    window->addSubview(scroll);
    window->makeKeyAndVisible();
    return window;
}

// The whole post, taller than the screen, at the screen's scale.
bool writeWholePost(UIView& card, const std::filesystem::path& file) {
    const CGFloat scale = 2;
    const CGSize size = card.frame().size;
    // Points become pixels here: a card of 310 by 616 needs 620 by 1232. Rounding up keeps a
    // fractional last row or column inside the image.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(std::ceil(size.width * scale)),
                                                          int(std::ceil(size.height * scale)));
    cairo_t* cr = cairo_create(surface);
    // Lets the views go on drawing in points while the surface is counted in pixels.
    cairo_scale(cr, scale, scale);
    {
        // Lives in its own block so that it is gone before the cairo context it draws through is
        // destroyed.
        CGContext ctx(cr, scale);
        // Rendering starts at the card itself, so the scroll view and the window, which show only
        // a part of it, have no say in what is drawn.
        card.render(ctx);
    }
    cairo_destroy(cr);
    // The surface outlives the drawing context and is released only after the write. If it could
    // not be created, cairo hands back a surface in an error state, and the write then reports
    // failure instead of crashing.
    const bool ok = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    std::filesystem::path out = ".";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An --out without a directory after it fails this test and ends in the usage text, like
        // an unknown argument.
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::cerr << "usage: kit-demo [--out DIR]\n";
            return 2;
        }
    }
    // The error code overload does not throw. A folder that could not be made shows up at the
    // first screenshot, which is checked.
    std::error_code ec;
    std::filesystem::create_directories(out, ec);

    // Declared before the post, the window and the HUD, so it is destroyed after them.
    tarvel::host::HeadlessHost host;
    std::shared_ptr<DemoRichView> post;
    auto window = buildScreen(post);
    host.wait(0);
    if (!host.screenshot(out / "kit-demo-before.png")) {
        std::cerr << "kit-demo: cannot write " << (out / "kit-demo-before.png") << "\n";
        return 1;
    }

    // The first wrapped link: press its first piece and hold.
    ZBRichViewElementPtr target;
    // Each group holds the connected pieces of one element, and the first piece's action type
    // speaks for the group. Pictures carry kPictureAction and are passed over.
    for (const auto& group : post->connectedObjects())
        if (!group.empty() && group.front()->actionType() == kLinkAction) {
            // Takes the last piece of the group. Holding one piece should highlight the others
            // too, which is what the next screenshot shows.
            target = group.back();
            break;
        }
    if (!target) {
        std::cerr << "kit-demo: the post has no wrapped link\n";
        return 1;
    }
    const CGRect f = target->frame();
    // Aims at the middle of the piece: a frame at (0, 100) of 80 by 18 gives (40, 109), in the
    // post's own coordinates.
    const CGPoint inPost = CGPointMake(f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2);
    // With no target view the result is in window coordinates, which the touch calls work in. The
    // scroll view stays at its start position here, so the link has to lie in the part that shows
    // at first.
    const CGPoint onScreen = post->convertPointToView(inPost, nullptr);
    host.touchDown(0, onScreen);
    host.wait(0);
    host.screenshot(out / "kit-demo-highlighted.png");
    // Same touch number and same point as the press, so it ends that touch without moving it. The
    // highlighted screenshot has to be taken before this.
    host.touchUp(0, onScreen);
    host.wait(0);
    if (auto card = post->superview()) writeWholePost(*card, out / "kit-demo-post.png");

    // The HUD over the post: a message that goes by itself, then the spinner that stays until dismissed.
    auto hud = ZBAlertView::init();
    hud->setCBackgroundImage(UIImage::imageNamed("bg_table_loading.png"));
    hud->show(std::string("回复成功"), nullptr);
    host.wait(0.5); // past the fade-in, well before the message goes
    host.screenshot(out / "kit-demo-hud-text.png");
    // Together with the half second above, more than the whole display time of the message has now
    // passed, so the spinner is shown after the message has run its course.
    host.wait(ZBAlertView::kTextModeDuration);
    // No text selects the spinner. It has no display time of its own, hence the dismiss() below.
    hud->show(std::nullopt, nullptr);
    host.wait(0.5);
    host.screenshot(out / "kit-demo-hud-spinner.png");
    hud->dismiss();
    host.wait(0.5);

    std::cout << "wrote " << (out / "kit-demo-before.png").string() << ", "
              << (out / "kit-demo-highlighted.png").string() << ", " << (out / "kit-demo-post.png").string()
              << " and the HUD's two modes (kit-demo-hud-text.png, kit-demo-hud-spinner.png)\n";
    window->setHidden(true);
    return 0;
}
