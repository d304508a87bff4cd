/*
 * Passes its title and icon to the shared tab root.
 */
#include "Classes/UI/More/MoreViewController.h"

MoreViewController::MoreViewController() : TabRootScreen(kTitle, kIcon) {}
