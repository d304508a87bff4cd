/*
 * Supplies title and icon; TabRootScreen builds the page from them.
 */
#include "Classes/UI/Post/PostViewController.h"

PostViewController::PostViewController() : TabRootScreen(kTitle, kIcon) {}
