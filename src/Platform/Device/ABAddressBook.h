#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One person of the address book.
struct ABPerson {
    int recordId = 0;          // 1, 2, ... in the file's order
    std::string compositeName; // FN, else the name parts joined
    std::string firstName;     // N's given name
    std::string lastName;      // N's family name
    std::vector<std::string> phones;
    std::vector<std::string> emails;
};

// The address book: the people of <data folder>/contacts.vcf (vCard 2.1, 3.0 and 4.0 texts, UTF-8). A missing
// or unreadable file is an empty book; a damaged card is read as far as it goes and never stops the others.
class ABAddressBook {
public:
    static std::shared_ptr<ABAddressBook> create(); // from the data folder
    static std::shared_ptr<ABAddressBook> createFromFile(const std::filesystem::path& file);
    static std::vector<ABPerson> parseVCards(std::string_view text);
    static std::filesystem::path defaultFile();

    const std::vector<ABPerson>& people() const { return people_; }

private:
    std::vector<ABPerson> people_;
};

// The platform's calls over the same book, so screens read the way they were written.
using ABAddressBookRef = std::shared_ptr<ABAddressBook>;
using ABRecordRef = std::shared_ptr<const ABPerson>;
using ABRecordID = int;
using ABMultiValueRef = std::shared_ptr<const std::vector<std::string>>;

enum ABPropertyID {
    kABPersonFirstNameProperty,
    kABPersonLastNameProperty,
    kABPersonPhoneProperty,
    kABPersonEmailProperty
};

ABAddressBookRef ABAddressBookCreate();
std::vector<ABRecordRef> ABAddressBookCopyArrayOfAllPeople(const ABAddressBookRef& book);
long ABAddressBookGetPersonCount(const ABAddressBookRef& book);
// First and last name; nothing when the person has none.
std::optional<std::string> ABRecordCopyValue(const ABRecordRef& person, ABPropertyID property);
// Phones and e-mails; nothing when the person has none.
ABMultiValueRef ABRecordCopyMultiValue(const ABRecordRef& person, ABPropertyID property);
std::optional<std::string> ABRecordCopyCompositeName(const ABRecordRef& person);
ABRecordID ABRecordGetRecordID(const ABRecordRef& person);
long ABMultiValueGetCount(const ABMultiValueRef& values);
std::string ABMultiValueCopyValueAtIndex(const ABMultiValueRef& values, long index);
