#pragma once

#include <nlohmann/json.hpp>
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
// text and a line to wrap in each body, a thumbnail in every third.
inline std::string benchPostsPage(int first, int count) {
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
        page["posts"].push_back(benchPostRecord(i, body, "http://127.0.0.1:9/"));
    }
    return page.dump();
}
