#pragma once

#include "Platform/UI/UIViewController.h"

#include <string>

// The contacts picker from which a member recommends the client by text message.
class ContactsMultiPickerController : public UIViewController {
public:
    ContactsMultiPickerController() = default;
    std::string className() const override { return "ContactsMultiPickerController"; }
    void viewDidLoad() override;
};
