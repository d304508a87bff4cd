#pragma once

#include "Classes/ZBStat/ZBStat.h"
#include "Platform/Device/UsageAnalytics.h"

#include <string>

// A screen's page view, reported to the in-house statistics and to the outside service alike.
namespace more_pages {

inline void pageStart(const std::string& name) {
    if (auto stat = ZBStat::sharedInstance()) stat->startPage(name);
    UsageAnalytics::beginLogPageView(name);
}

inline void pageEnd(const std::string& name) {
    if (auto stat = ZBStat::sharedInstance()) stat->endPage(name);
    UsageAnalytics::endLogPageView(name);
}

} // namespace more_pages
