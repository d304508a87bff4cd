/*
 * Gives TabRootScreen the title and icon of this tab.
 */
#include "Classes/UI/Search/SearchViewController.h"

SearchViewController::SearchViewController() : TabRootScreen(kTitle, kIcon) {}
