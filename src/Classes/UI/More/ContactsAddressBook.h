#pragma once

#include <memory>
#include <optional>
#include <string>

class UIImage;

// One contact of the address book as the recommendation picker lists it.
class ContactsAddressBook {
public:
    int sectionNumber() const { return sectionNumber_; }
    void setSectionNumber(int n) { sectionNumber_ = n; }
    int recordID() const { return recordID_; }
    void setRecordID(int id) { recordID_ = id; }
    // The row's check mark.
    bool rowSelected() const { return rowSelected_; }
    void setRowSelected(bool s) { rowSelected_ = s; }
    const std::string& name() const { return name_; }
    void setName(const std::string& n) { name_ = n; }
    // The last e-mail address read; nil when there is none.
    const std::optional<std::string>& email() const { return email_; }
    void setEmail(const std::optional<std::string>& e) { email_ = e; }
    // The last phone number read, without its "-", " ", "(" and ")"; nil when there is none.
    const std::optional<std::string>& tel() const { return tel_; }
    void setTel(const std::optional<std::string>& t) { tel_ = t; }
    const std::shared_ptr<UIImage>& thumbnail() const { return thumbnail_; }
    void setThumbnail(const std::shared_ptr<UIImage>& t) { thumbnail_ = t; }

private:
    int sectionNumber_ = 0;
    int recordID_ = 0;
    bool rowSelected_ = false;
    std::string name_;
    std::optional<std::string> email_;
    std::optional<std::string> tel_;
    std::shared_ptr<UIImage> thumbnail_;
};
