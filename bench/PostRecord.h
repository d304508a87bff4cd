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
