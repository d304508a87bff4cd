#pragma once

#include "Classes/Beans/Thread.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableBean.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

// One row of the picture feed: up to two threads side by side.
class ImgThread : public ZBTableBean {
public:
    ImgThread() { threads_.reserve(2); }
    static std::shared_ptr<ImgThread> init() { return std::make_shared<ImgThread>(); }
    nlohmann::ordered_json toJSON() const override;
    // The row height in the list (Post and Talk also leave their laid-out views in the list's view cache).
    void countHeight() override;

    const std::vector<std::shared_ptr<Thread>>& threads() const { return threads_; }
    std::vector<std::shared_ptr<Thread>>& threads() { return threads_; }
    void setThreads(std::vector<std::shared_ptr<Thread>> v) { threads_ = std::move(v); }

private:
    std::vector<std::shared_ptr<Thread>> threads_;
};

using ImgThreadPtr = std::shared_ptr<ImgThread>;
