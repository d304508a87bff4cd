#pragma once

#include "support/Files.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>

// One post of a thread page as the forum sends it, floor i (0 is the thread's first post), with the given body.
inline nlohmann::ordered_json benchPostRecord(int i, const std::string& body, const std::string& root) {
    return {{"tid", "1001"},
            {"pid", std::to_string(50000 + i)},
            {"subject", i == 0 ? "市区主干道改造工程下周开工" : ""},
            {"message", body},
            {"total", "137"},
            {"first", i == 0 ? "1" : "0"},
            {"position", std::to_string(i + 1)},
            {"author", "会员" + std::to_string(i)},
            {"authorid", std::to_string(100 + i)},
            {"avatar", root + "avatar.php?uid=" + std::to_string(i)},
            {"dateline", "1355799285"},
            {"quote", i % 4 == 0 ? "引用 会员 的帖子：原文内容" : ""}};
}

// Posts first .. first + count - 1 of a thread as the forum sends a page of them: six smileys, a link, a face, bold
// text and a line to wrap in each body, a thumbnail in every third. Avatars are left out when `avatars` is false,
// so a screen built from the page asks nothing of the network for them.
inline std::string benchPostsPage(int first, int count, bool avatars = true) {
    nlohmann::ordered_json page = {{"total", "137"}, {"posts", nlohmann::ordered_json::array()}};
    for (int i = first; i < first + count; ++i) {
        std::string body;
        for (int k = 0; k < 6; ++k)
            body += "这是第" + std::to_string(i) + "楼的回复，说说今天的天气和交通。<img src=\"static/image/smiley/" +
                    "tiger/" + std::to_string(k + 1) + ".gif\" smilieid=\"1\"><br /><br />";
        body += "详情见<a href=\"http://127.0.0.1:9/t\">http://127.0.0.1:9/thread-" + std::to_string(i) +
                ".html</a><br /><br />";
        body += "<face src='tiger/12.gif'><b>加粗</b>后面的文字比较长，需要在行尾换行才能放下全部内容。";
        if (i % 3 == 0) body += "<br /><br /><img src='http://127.0.0.1:9/pic" + std::to_string(i) + ".thumb.jpg'>";
        auto record = benchPostRecord(i, body, "http://127.0.0.1:9/");
        if (!avatars) record["avatar"] = "";
        page["posts"].push_back(record);
    }
    return page.dump();
}

// Posts first .. first + count - 1 of a thread whose bodies are long (about 1,450 characters of text each): paragraphs of
// mixed Chinese and Latin text with smileys, inline and large pictures and links between them, and a quote on
// every other post. Avatars as above.
inline std::string benchLongPostsPage(int first, int count, bool avatars = true) {
    static const std::string kSentences[] = {
        "今天下午在市中心的广场上举办了一场热闹的活动，很多市民都带着家人一起来参加，现场气氛非常好。",
        "Tarvel forum members took lots of photos at the event, and the weather was kind to us all day. ",
        "主办方还准备了免费的饮料和小吃，排队的人从入口一直排到了马路对面的公交车站。",
        "下次活动定在下个月的第二个周末，地点还是老地方，欢迎大家提前报名，名额有限先到先得。",
    };
    nlohmann::ordered_json page = {{"total", "137"}, {"posts", nlohmann::ordered_json::array()}};
    for (int i = first; i < first + count; ++i) {
        std::string body;
        for (int p = 0; p < 6; ++p) {
            for (int s = 0; s < 4; ++s)
                body += kSentences[(i + p + s) % 4];
            body += "<face src='tiger/" + std::to_string((i + p) % 12 + 1) + ".gif'>";
            if (p % 2 == 0)
                body += "<img src=\"static/image/smiley/tiger/" + std::to_string(p + 1) + ".gif\" smilieid=\"1\">";
            if (p % 3 == 1)
                body += "见<a href=\"http://127.0.0.1:9/t\">http://127.0.0.1:9/forum.php?mod=viewthread&tid=" +
                        std::to_string(1000 + i) + "&page=" + std::to_string(p) + "</a>";
            if (p == 3) body += "<br /><br /><img src='http://127.0.0.1:9/pic" + std::to_string(i) + ".thumb.jpg'>";
            body += "<br /><br />";
        }
        auto record = benchPostRecord(i, body, "http://127.0.0.1:9/");
        record["quote"] = i % 2 == 0 ? "引用 会员" + std::to_string(i) + " 的帖子：活动的时间和地点都定下来了吗？我想带孩子一起去。" : "";
        if (!avatars) record["avatar"] = "";
        page["posts"].push_back(record);
    }
    return page.dump();
}

// The reply a page benchmark lays out: the file TARVEL_BENCH_POST_REPLY names (the body of a
// forum.getPostListByTid reply of 20 posts), so another program can lay out the very same bytes, else
// `benchPostsPage(0, 20, avatars)`. A named file that cannot be read gives an empty text, so the benchmark says so
// instead of measuring another page.
inline std::string benchReplyFromEnvironment(bool avatars = true) {
    if (const char* path = std::getenv("TARVEL_BENCH_POST_REPLY"); path && *path) {
        if (!std::filesystem::is_regular_file(path)) return std::string();
        return tarvel::test::readFile(path);
    }
    return benchPostsPage(0, 20, avatars);
}
