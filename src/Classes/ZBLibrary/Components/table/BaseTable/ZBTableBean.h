#pragma once

#include "Classes/ZBLibrary/Managers/NetworkHeader.h"

#include <string>

// The base of every list-row bean. The list controller sets the row's cache key and index, then asks the bean for
// its height.
class ZBTableBean : public NetworkBean {
public:
    ~ZBTableBean() override = default;

    float height() const { return height_; }
    void setHeight(float h) { height_ = h; }
    // Names the owning list's view-cache dictionary.
    const std::string& cacheKey() const { return cacheKey_; }
    void setCacheKey(std::string key) { cacheKey_ = std::move(key); }
    int idx() const { return idx_; }
    void setIdx(int i) { idx_ = i; }

    // Computes height (and any views the row needs); the base has nothing to measure.
    virtual void countHeight() {}
    // Whether the height (and the views) of the last countHeight still hold for the row as it is now: its text,
    // the font size and the width are unchanged, and its views are still in its list's view cache. The list then
    // skips countHeight, so a "more" costs its own page only. The base answers no: counted every time.
    virtual bool heightIsCurrent() const { return false; }

private:
    float height_ = 0;
    std::string cacheKey_;
    int idx_ = 0;
};
