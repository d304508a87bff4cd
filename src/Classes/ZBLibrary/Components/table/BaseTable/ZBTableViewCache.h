#pragma once

#include <map>
#include <memory>
#include <string>

class UIView;

// A list's view-cache dictionary: the views its beans prepare while they measure their rows (rich text views),
// under keys of the beans' choosing, for the row cells to pick up. Each list keeps one in the shared
// ZBCacheManager under its cacheKey, as a kept entry of type kZBTableViewCacheType:
//
//     auto cache = ZBCacheManager::sharedInstance().getObjectAs<ZBTableViewCache>(bean->cacheKey(),
//                                                                               kZBTableViewCacheType);
using ZBTableViewCache = std::map<std::string, std::shared_ptr<UIView>>;

inline constexpr unsigned kZBTableViewCacheType = 5;
