#include "Classes/SystemManagers/Globals.h"

#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/TRNetworkManager.h"

std::shared_ptr<TRNetworkManager> gNetworkManager;
std::shared_ptr<User> gLoginUser;
bool isLogined = false;

void Globals::resetForTests() {
    gNetworkManager = std::make_shared<TRNetworkManager>();
    gLoginUser.reset();
    isLogined = false;
}
