/*
 * Gives the screen its title in create and again in viewDidLoad, so a controller made without
 * create is titled too.
 */
#include "Classes/Utils/Post/ImageView/PostImageController.h"

PostImageController::PostImageController() = default;
PostImageController::~PostImageController() = default;

std::shared_ptr<PostImageController> PostImageController::create() {
    auto controller = std::make_shared<PostImageController>();
    controller->setTitle(kTitle);
    return controller;
}

void PostImageController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setTitle(kTitle);
}
