#pragma once

// One post of a thread page as the post demo draws it (and the thread-page benchmark measures it): author, floor
// and date over the quote (on a pale panel) and the body, a rule at the bottom. The quote and body views come from
// the list's view cache, where the post's countHeight left them.

#include "Classes/Beans/Post.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableViewCache.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIView.h"

#include <memory>
#include <string>

namespace post_demo {

inline std::shared_ptr<UILabel> label(const CGRect& frame, const std::string& text, const UIFontPtr& font,
                                      const UIColorPtr& color) {
    auto l = std::make_shared<UILabel>(frame);
    l->setText(text);
    l->setFont(font);
    l->setTextColor(color);
    l->setBackgroundColor(UIColor::clearColor());
    return l;
}

inline std::shared_ptr<UIView> rowOf(const Post& post, ZBTableViewCache& cache, CGFloat y) {
    auto row = std::make_shared<UIView>(CGRectMake(0, y, 320, post.height()));
    row->setBackgroundColor(UIColor::whiteColor());
    auto avatar = std::make_shared<UIView>(CGRectMake(20, 14, 40, 40));
    avatar->setBackgroundColor(UIColor::colorWithRed(0.80, 0.87, 0.93, 1));
    row->addSubview(avatar);
    row->addSubview(label(CGRectMake(70, 14, 160, 20), post.author(), UIFont::boldSystemFontOfSize(15),
                          UIColor::colorWithRed(34 / 255.0, 125 / 255.0, 169 / 255.0, 1)));
    const std::string floor = post.isFirst() ? "楼主" : post.position() + "楼";
    row->addSubview(label(CGRectMake(240, 14, 60, 20), floor, UIFont::systemFontOfSize(13), UIColor::grayColor()));
    row->addSubview(label(CGRectMake(70, 36, 200, 18), "发表于 " + post.dateline(), UIFont::systemFontOfSize(12),
                          UIColor::grayColor()));
    if (auto it = cache.find("q" + post.pid()); it != cache.end()) {
        const CGRect q = it->second->frame();
        auto panel = std::make_shared<UIView>(CGRectMake(30, q.origin.y - 4, 260, q.size.height + 8));
        panel->setBackgroundColor(UIColor::colorWithWhite(0.94, 1));
        row->addSubview(panel);
        row->addSubview(it->second);
    }
    if (auto it = cache.find(post.pid()); it != cache.end()) row->addSubview(it->second);
    auto rule = std::make_shared<UIView>(CGRectMake(0, post.height() - 1, 320, 1));
    rule->setBackgroundColor(UIColor::colorWithWhite(0.85, 1));
    row->addSubview(rule);
    return row;
}

} // namespace post_demo
