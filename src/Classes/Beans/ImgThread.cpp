/*
 * Prints a picture row with its threads nested inside, and gives it a fixed height.
 */
#include "Classes/Beans/ImgThread.h"

nlohmann::ordered_json ImgThread::toJSON() const {
    auto threads = nlohmann::ordered_json::array();
    // An empty slot is written as null.
    for (const auto& t : threads_)
        threads.push_back(t ? t->toJSON() : nlohmann::ordered_json());
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["threads"] = std::move(threads);
    return j;
}

void ImgThread::countHeight() {
    setHeight(120);
}
