/*
 * Fills in the title and version text of a page whose layout comes from its interface file, and
 * reports each appearance. The version goes into the label tagged 1, and a view without such a
 * label is left as it is. The page start sent on appearing is paired with the page end sent on
 * disappearing, both under the same page name.
 */
#include "Classes/UI/More/AboutUsController.h"

#include "Classes/UI/More/PageReport.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIView.h"

void AboutUsController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setTitle(kTitle);
    // The version line names the version this build is.
    if (auto version = std::dynamic_pointer_cast<UILabel>(view()->viewWithTag(1)))
        version->setText("版本 " + tarvel::Settings::shared().string("bundleVersion", "1.0"));
}

void AboutUsController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    more_pages::pageStart(kPageName);
}

void AboutUsController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    more_pages::pageEnd(kPageName);
}
