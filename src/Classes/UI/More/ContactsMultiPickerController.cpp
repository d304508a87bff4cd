/*
 * Gives the contacts screen its title once its view has loaded.
 */
#include "Classes/UI/More/ContactsMultiPickerController.h"

void ContactsMultiPickerController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setTitle("所有联系人");
}
