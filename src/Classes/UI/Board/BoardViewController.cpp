/*
 * Hands its title and icon to TabRootScreen and, once its view has loaded, publishes itself in
 * gBoardViewController.
 */
#include "Classes/UI/Board/BoardViewController.h"

#include "Classes/SystemManagers/Globals.h"

BoardViewController::BoardViewController() : TabRootScreen(kTitle, kIcon) {}

void BoardViewController::viewDidLoad() {
    TabRootScreen::viewDidLoad();
    gBoardViewController = std::static_pointer_cast<BoardViewController>(shared_from_this());
}
