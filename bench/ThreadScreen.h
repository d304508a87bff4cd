#pragma once

#include "Classes/Beans/Thread.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/Utils/Post/PostTableController.h"
#include "Classes/Utils/Post/ThreadDetailContoller.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UIWindow.h"

#include <memory>

// The thread screen of a 20-post page pushed on a navigation controller (kept in `nav`) in `window`, pictures off,
// asking nothing of the network: the screen's own first request goes where nothing listens and is withdrawn.
inline std::shared_ptr<ThreadDetailContoller> benchThreadScreen(UIWindow& window,
                                                                std::shared_ptr<UINavigationController>& nav) {
    tarvel::log::setStderr(false);
    tarvel::Settings::shared().set("forumRoot", "http://127.0.0.1:9/");
    if (!gNetworkManager) gNetworkManager = std::make_shared<TRNetworkManager>();
    gShowPic = false;
    gTableItemNum = 20;
    auto thread = std::make_shared<Thread>();
    thread->setTid("1001");
    thread->setReply_num("137");
    thread->setSubject("市区主干道改造工程下周开工");
    thread->setFname("城事杂谈");
    auto detail = std::make_shared<ThreadDetailContoller>();
    detail->setThread(thread);
    nav = UINavigationController::initWithRootViewController(std::make_shared<UIViewController>());
    window.setRootViewController(nav);
    window.makeKeyAndVisible();
    nav->pushViewController(detail, false);
    gNetworkManager->unregistNetwork(detail->table().get());
    return detail;
}
