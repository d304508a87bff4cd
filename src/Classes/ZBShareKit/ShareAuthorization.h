#pragma once

#include <memory>

class UIViewController;
class ZBShareAuthData;
class ZBShareDelegate;

namespace zb_share {

// The authorization page of `record`'s service in a navigation controller of its own, presented modally from
// `presenter`; the share manager hears the page and tells `delegate` how it went. A record of neither service
// opens nothing.
void presentAuthorization(UIViewController& presenter, const std::shared_ptr<ZBShareAuthData>& record,
                          const std::shared_ptr<ZBShareDelegate>& delegate);

} // namespace zb_share
