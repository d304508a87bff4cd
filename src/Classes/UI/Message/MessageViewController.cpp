/*
 * Hands the tab's title and icon to the shared root screen.
 */
#include "Classes/UI/Message/MessageViewController.h"

MessageViewController::MessageViewController() : TabRootScreen(kTitle, kIcon) {}
