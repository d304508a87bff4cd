#include "Pictures.h"

#include <cstdio>

namespace drawimages {

Rgba rgb(int r, int g, int b, double a) {
    // Dividing by 255.0 rather than 255 keeps the fraction: rgb(80, 180, 210) gives about 0.314,
    // 0.706, 0.824, where integer division would give 0. Alpha is already 0 to 1 and passes
    // through, and nothing is clamped.
    return {r / 255.0, g / 255.0, b / 255.0, a};
}

namespace {

// The client's colours: the blue of the navigation bars, a red for alerts and deletions, greys for frames.
const Rgba kBlue = rgb(80, 180, 210);
const Rgba kBlueDark = rgb(34, 125, 169);
const Rgba kRed = rgb(215, 60, 55);
const Rgba kRedDark = rgb(160, 30, 30);
const Rgba kGreen = rgb(70, 170, 80);
const Rgba kGreenDark = rgb(40, 120, 50);
const Rgba kWhite = rgb(255, 255, 255);
const Rgba kGrey = rgb(150, 150, 150);
const Rgba kGreyLight = rgb(225, 225, 228);
const Rgba kGreyDark = rgb(90, 90, 90);
const Rgba kGold = rgb(245, 180, 40);
// Alpha 0.8 makes this a see-through dark fill; the boxes below use it for both c1 and c2, which
// makes their gradient flat.
const Rgba kHud = rgb(20, 20, 20, 0.8);
// Fills colour slots a kind does not use. Rows also pass it explicitly to reach the glyph
// argument, which comes after all three colours.
const Rgba kNone{0, 0, 0, 0};

std::vector<Picture> build() {
    std::vector<Picture> p;
    auto add = [&p](std::string name, double w, double h, Kind kind, Rgba c1, Rgba c2 = kNone, Rgba c3 = kNone,
                    std::string glyph = "", std::string text = "") {
        p.push_back({std::move(name), w, h, kind, c1, c2, c3, std::move(glyph), std::move(text)});
    };

    // Tab bar icons: white glyphs (the tab bar tints them).
    add("icon_post", 30, 30, Kind::Glyph, kWhite, kNone, kNone, "home");
    add("icon_board", 30, 30, Kind::Glyph, kWhite, kNone, kNone, "grid");
    add("icon_message", 30, 30, Kind::Glyph, kWhite, kNone, kNone, "bubble");
    add("icon_search", 30, 30, Kind::Glyph, kWhite, kNone, kNone, "search");
    add("icon_more", 30, 30, Kind::Glyph, kWhite, kNone, kNone, "dots");
    add("icon_default_blue", 30, 30, Kind::Dot, kBlue);
    add("icon_default_red", 30, 30, Kind::Dot, kRed);

    // Bars and strips.
    add("navBarBg", 320, 44, Kind::Gradient, rgb(110, 200, 228), kBlueDark);
    add("bg_segments", 320, 35, Kind::Gradient, rgb(250, 250, 250), rgb(222, 222, 226));
    add("bg_segment_selected_blue", 80, 35, Kind::Panel, rgb(100, 190, 220), kBlueDark, kBlueDark);
    add("bg_segment_selected_red", 80, 35, Kind::Panel, rgb(235, 95, 85), kRedDark, kRedDark);
    add("bg_messages", 320, 45, Kind::Gradient, rgb(236, 236, 238), rgb(205, 205, 210));
    add("bg_slide_alpha", 320, 30, Kind::Gradient, rgb(0, 0, 0, 0), rgb(0, 0, 0, 0.6));

    // Navigation bar buttons.
    add("btn_back", 51, 31, Kind::Button, rgb(100, 190, 220), kBlueDark, kNone, "back");
    add("btn_right", 51, 31, Kind::Button, rgb(100, 190, 220), kBlueDark, kNone, "forward");
    add("btn_write", 24, 24, Kind::Button, rgb(100, 190, 220), kBlueDark, kNone, "pencil");
    add("btn_nav_refresh", 24, 24, Kind::Button, rgb(100, 190, 220), kBlueDark, kNone, "refresh");

    // Buttons inside screens.
    add("btn_message_send", 66, 41, Kind::Button, rgb(100, 190, 220), kBlueDark, kNone, "send");
    add("btn_delete_thumb", 30, 30, Kind::Button, kRed, kRedDark, kNone, "cross");
    add("btn_delete", 30, 30, Kind::Button, kRed, kRedDark, kNone, "minus");
    add("btn_binding", 100, 30, Kind::Button, rgb(110, 190, 110), kGreenDark, kNone, "link");
    add("btn_unbinding", 100, 30, Kind::Button, rgb(180, 180, 180), kGreyDark, kNone, "unlink");
    add("btn_vote", 60, 30, Kind::Button, rgb(235, 95, 85), kRedDark, kNone, "tick");
    add("btn_lookvoteresult", 60, 30, Kind::Button, rgb(100, 190, 220), kBlueDark, kNone, "chart");
    add("btn_keyboard_expanded", 30, 30, Kind::Button, rgb(170, 170, 175), kGreyDark, kNone, "keyboard-down");
    add("btn_keyboard_collapse", 30, 30, Kind::Button, rgb(170, 170, 175), kGreyDark, kNone, "keyboard-up");
    add("btn_thread_favour_normal", 24, 24, Kind::Glyph, kWhite, kNone, kNone, "star-outline");
    add("btn_thread_favour_selected", 24, 24, Kind::Glyph, kGold, kNone, kNone, "star");
    add("btn_share_sina_normal", 30, 30, Kind::Button, rgb(235, 95, 85), kRedDark, kNone, "eye");
    add("btn_share_sina_selected", 30, 30, Kind::Button, rgb(235, 95, 85), kRedDark, kNone, "eye-tick");
    add("btn_share_sina_disabled", 30, 30, Kind::Button, rgb(200, 200, 200), kGrey, kNone, "eye");
    add("btn_share_tencent_normal", 30, 30, Kind::Button, rgb(100, 190, 220), kBlueDark, kNone, "wave");
    add("btn_share_tencent_selected", 30, 30, Kind::Button, rgb(100, 190, 220), kBlueDark, kNone, "wave-tick");
    add("btn_share_tencent_disabled", 30, 30, Kind::Button, rgb(200, 200, 200), kGrey, kNone, "wave");

    // Toggles and check boxes.
    add("btn_selected", 20, 20, Kind::Toggle, kBlue, kWhite, kGrey, "on");
    add("btn_unselected", 20, 20, Kind::Toggle, kBlue, kWhite, kGrey, "off");
    add("checkBox", 28, 28, Kind::Toggle, kGreen, kWhite, kGrey, "on");
    add("uncheckBox", 28, 28, Kind::Toggle, kGreen, kWhite, kGrey, "off");
    add("btn_vote_select", 20, 20, Kind::Toggle, kRed, kWhite, kGrey, "radio-on");
    add("btn_vote_unselect", 20, 20, Kind::Toggle, kRed, kWhite, kGrey, "radio-off");

    // Small icons.
    add("icon_down", 12, 7, Kind::Glyph, kWhite, kNone, kNone, "triangle-down");
    add("icon_user", 17, 21, Kind::Glyph, kWhite, kNone, kNone, "person");
    add("icon_fav", 20, 20, Kind::Glyph, kGold, kNone, kNone, "star");
    add("icon_unfav", 20, 20, Kind::Glyph, kGrey, kNone, kNone, "star-outline");
    add("icon_cellImage", 7, 7, Kind::Dot, kBlue);
    add("icon_more_register", 24, 24, Kind::Glyph, kBlueDark, kNone, kNone, "person");
    add("icon_more_login", 24, 24, Kind::Glyph, kBlueDark, kNone, kNone, "swap");
    add("icon_more_logout", 24, 24, Kind::Glyph, kRed, kNone, kNone, "power");
    add("icon_more_set", 24, 24, Kind::Glyph, kGreyDark, kNone, kNone, "gear");
    add("icon_more_opinion", 24, 24, Kind::Glyph, kGreen, kNone, kNone, "bubble");
    add("icon_more_pingfeng", 24, 24, Kind::Glyph, kGold, kNone, kNone, "star");
    add("icon_more_about", 24, 24, Kind::Glyph, kBlue, kNone, kNone, "info");
    add("icon_more_introduce", 24, 24, Kind::Glyph, kBlue, kNone, kNone, "book");
    add("share_platform_sina", 40, 40, Kind::Button, rgb(235, 95, 85), kRedDark, kNone, "eye");
    add("share_platform_tencent", 40, 40, Kind::Button, rgb(100, 190, 220), kBlueDark, kNone, "wave");

    // Arrows of the pull-down header and footer.
    add("arrow", 27, 44, Kind::Arrow, kGreyDark);
    add("blackArrow", 30, 55, Kind::Arrow, rgb(40, 40, 40));
    add("blackArrowUp", 30, 55, Kind::Arrow, rgb(40, 40, 40), kNone, kNone, "up");
    add("whiteArrow", 30, 55, Kind::Arrow, kWhite);
    add("whiteArrowUp", 30, 55, Kind::Arrow, kWhite, kNone, kNone, "up");

    // Backgrounds, most of them stretched about their middle column and row.
    add("bg_post_cell", 61, 43, Kind::Panel, kWhite, rgb(246, 246, 248), rgb(205, 205, 210));
    add("bg_msg_white", 91, 49, Kind::Bubble, kWhite, rgb(240, 240, 242), rgb(190, 190, 195), "left");
    add("bg_msg_blue", 91, 49, Kind::Bubble, rgb(190, 230, 245), rgb(160, 212, 235), rgb(110, 170, 200), "right");
    add("bg_share_input", 260, 60, Kind::Panel, kWhite, kWhite, rgb(180, 180, 185));
    add("bg_table_loading", 100, 100, Kind::Panel, kHud, kHud, rgb(255, 255, 255, 0.3));
    add("bg_userPulldown", 163, 110, Kind::Panel, kHud, kHud, rgb(255, 255, 255, 0.3));
    // The author pop-up lies over a post: an opaque box, so the post never shows through around its titles.
    add("tipViewBG@2x", 250, 45, Kind::Panel, rgb(38, 38, 40), rgb(24, 24, 26), rgb(92, 92, 96));
    add("boardimage", 300, 60, Kind::Panel, rgb(250, 250, 252), rgb(236, 238, 242), rgb(200, 205, 212));

    // Placeholders shown where a picture is not (yet) loaded.
    add("post_pic_default", 240, 180, Kind::Placeholder, kGreyLight, kGrey);
    add("default_slider", 320, 160, Kind::Placeholder, kGreyLight, kGrey);
    for (auto [w, h] : {std::pair{80, 60}, {150, 110}, {240, 180}, {320, 160}}) {
        char name[64];
        std::snprintf(name, sizeof name, "default_nopic_%d_%d", w, h);
        add(name, w, h, Kind::Placeholder, kGreyLight, kGrey);
    }
    add("default_header@2x", 45, 45, Kind::Avatar, kGreyLight, kGrey);

    // The first-start guide: five pages and their dots.
    const char* guideTitles[] = {"浏览论坛", "精彩图片", "私信交流", "发帖回复", "开始使用"};
    const char* guideLines[] = {"首页聚焦、热帖、新帖，一手掌握", "帖子图片，全屏浏览", "与好友私信，消息推送即时到达",
                                "随时发帖，上传图片和表情", "Tarvel论坛，欢迎您"};
    const Rgba guideTops[] = {rgb(110, 200, 228), rgb(120, 190, 120), rgb(240, 150, 90), rgb(170, 130, 210),
                              rgb(80, 170, 200)};
    for (int i = 0; i < 5; ++i) {
        const Rgba top = guideTops[i];
        const Rgba bottom{top.r * 0.55, top.g * 0.55, top.b * 0.55, 1};
        add("bg_guide" + std::to_string(i + 1), 320, 480, Kind::Page, top, bottom, kWhite, std::to_string(i + 1),
            std::string(guideTitles[i]) + "\n" + guideLines[i]);
        add("pagedot" + std::to_string(i + 1), 12, 12, Kind::Dot, kWhite);
    }
    add("pagedot_default", 9, 9, Kind::Dot, rgb(255, 255, 255, 0.5));

    // Launch pictures.
    add("Default", 320, 480, Kind::Page, rgb(110, 200, 228), kBlueDark, kWhite, "", "Tarvel论坛\n正在启动…");
    add("Default-568h", 320, 568, Kind::Page, rgb(110, 200, 228), kBlueDark, kWhite, "", "Tarvel论坛\n正在启动…");

    // Smileys: the named ones em01..em81 and the numbered ones 1..34, each a small face of its own colour and mouth.
    const char* mouths[] = {"smile", "grin", "sad", "wow", "wink", "tongue"};
    auto faceColour = [](int i) {
        const double hue = (i * 47) % 360 / 60.0;
        const int sector = static_cast<int>(hue);
        const double f = hue - sector;
        const double hi = 0.95, lo = 0.55, mid1 = lo + (hi - lo) * f, mid2 = hi - (hi - lo) * f;
        switch (sector) {
        case 0:
            return Rgba{hi, mid1, lo, 1};
        case 1:
            return Rgba{mid2, hi, lo, 1};
        case 2:
            return Rgba{lo, hi, mid1, 1};
        case 3:
            return Rgba{lo, mid2, hi, 1};
        case 4:
            return Rgba{mid1, lo, hi, 1};
        default:
            return Rgba{hi, lo, mid2, 1};
        }
    };
    for (int i = 1; i <= 81; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "em%02d", i);
        add(name, 24, 24, Kind::Smiley, faceColour(i), kNone, kNone, mouths[i % 6]);
    }
    for (int i = 1; i <= 34; ++i)
        add(std::to_string(i), 24, 24, Kind::Smiley, faceColour(100 + i), kNone, kNone, mouths[(i + 3) % 6]);

    // The Home tab: the thread row's marks, the picture feed's backdrop, the poll row and the poll overlay.
    add("icon_thread_views", 12, 12, Kind::Glyph, kGrey, kNone, kNone, "eye");
    add("icon_thread_replies", 12, 12, Kind::Glyph, kGrey, kNone, kNone, "bubble");
    add("icon_thread_picture", 14, 11, Kind::Placeholder, kGreyLight, kGrey);
    add("bg_home_pictures", 320, 332, Kind::Gradient, rgb(70, 72, 78), rgb(28, 28, 32));
    add("default_nopic_300_110", 300, 110, Kind::Placeholder, kGreyLight, kGrey);
    add("btn_vote_comment", 60, 30, Kind::Button, rgb(110, 190, 110), kGreenDark, kNone, "bubble");
    add("bg_vote_panel", 280, 360, Kind::Panel, kWhite, rgb(244, 244, 246), rgb(200, 200, 205));
    add("btn_vote_submit", 110, 36, Kind::Button, rgb(235, 95, 85), kRedDark);
    add("btn_vote_close", 110, 36, Kind::Button, rgb(170, 170, 175), kGreyDark);
    // The thread screen: its bottom bar, the second next-page button, the page-jump panel and the post rows.
    add("bg_thread_bar", 320, 44, Kind::Gradient, rgb(70, 70, 76), rgb(30, 30, 34));
    add("btn_thread_prev", 24, 24, Kind::Glyph, kWhite, kNone, kNone, "back");
    add("btn_thread_next", 24, 24, Kind::Glyph, kWhite, kNone, kNone, "forward");
    add("btn_thread_jump", 24, 24, Kind::Glyph, kWhite, kNone, kNone, "dots");
    add("btn_thread_share", 24, 24, Kind::Glyph, kWhite, kNone, kNone, "send");
    add("btn_thread_more", 80, 32, Kind::Panel, rgb(100, 190, 220), kBlueDark, kBlueDark);
    add("bg_thread_jump", 320, 100, Kind::Panel, rgb(250, 250, 252), rgb(228, 230, 234), rgb(190, 192, 198));
    add("btn_thread_go", 70, 34, Kind::Panel, rgb(100, 190, 220), kBlueDark, kBlueDark);
    add("bg_post_button", 56, 24, Kind::Panel, kWhite, rgb(236, 238, 242), rgb(190, 195, 205));
    add("icon_quote_left", 14, 12, Kind::Glyph, kGrey, kNone, kNone, "bubble");
    add("icon_quote_right", 14, 12, Kind::Glyph, kGrey, kNone, kNone, "bubble");
    add("post_sepline", 280, 1, Kind::Gradient, rgb(210, 210, 214), rgb(210, 210, 214));
    // The board lists: the group header's strip and the star of a row while nobody is logged in.
    add("bg_board_group", 320, 36, Kind::Gradient, rgb(120, 196, 222), rgb(64, 150, 190));
    add("icon_fav_disabled", 20, 20, Kind::Glyph, rgb(205, 205, 210), kNone, kNone, "star-outline");

    // The thread picture browser: its retry button and the box of its loading mask.
    add("btn_image_retry", 100, 36, Kind::Button, rgb(100, 190, 220), kBlueDark);
    add("bg_image_loading", 100, 100, Kind::Panel, kHud, kHud, rgb(255, 255, 255, 0.3));
    // The More tab's pages: the About page's sign and the upload-quality tick.
    add("about_logo", 72, 72, Kind::Button, rgb(100, 190, 220), kBlueDark, kNone, "bubble");
    add("icon_upload_tick", 20, 20, Kind::Glyph, kBlue, kNone, kNone, "tick");
    return p;
}

} // namespace

const std::vector<Picture>& pictures() {
    // A function-local static is built on first use, after this file's colour constants have been
    // set when the call comes from main(). It lives until the program ends, so pointers to its
    // elements, such as those the sheet keeps, stay valid.
    static const std::vector<Picture> all = build();
    return all;
}

} // namespace drawimages
