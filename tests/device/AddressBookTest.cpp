/*
 * Checks the vCard reader at two levels: a table of card texts goes straight into
 * ABAddressBook::parseVCards, and the fixture tests read a contacts.vcf in a temporary data folder
 * through the C-style AB calls. The table needs no folder and so runs on a plain parameterized
 * fixture, while the file tests get theirs from DeviceTest.
 */
#include "DeviceTestSupport.h"
#include "Platform/Device/ABAddressBook.h"
#include "support/ParamName.h"

#include <fstream>

namespace {

struct Case {
    const char* what;
    const char* vcf;
    std::vector<std::string> names; // composite names in order
    // Runs parallel to names, one inner list per expected person, so a person without numbers
    // still needs an empty list: the cut-off case pairs A with {"1"} and B with {}.
    std::vector<std::vector<std::string>> phones;
};

// What a failing case prints for its parameter (the bytes of the struct otherwise).
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

class VCardTable : public ::testing::TestWithParam<Case> {};

TEST_P(VCardTable, Parses) {
    const Case& c = GetParam();
    auto people = ABAddressBook::parseVCards(c.vcf);
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> phones;
    for (const auto& p : people) {
        names.push_back(p.compositeName);
        phones.push_back(p.phones);
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(phones, c.phones);
}

// Unfolding drops the line break and one blank, and a second blank belongs to the text: "Anne" and
// "  Marie" give "Anne Marie", while "5" and " 55" give "555". In the cut-off case the next BEGIN
// closes card A and the end of the text closes B.
INSTANTIATE_TEST_SUITE_P(
    Cards, VCardTable,
    ::testing::Values(
        Case{"plain 3.0, CRLF",
             "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:张三\r\nN:张;三;;;\r\nTEL;TYPE=CELL:138 0013 8000\r\n"
             "TEL;TYPE=HOME:010-12345678\r\nEND:VCARD\r\n",
             {"张三"},
             {{"138 0013 8000", "010-12345678"}}},
        Case{"no FN: Chinese names join family first, Latin given first",
             "BEGIN:VCARD\nN:李;四\nTEL:1\nEND:VCARD\nBEGIN:VCARD\nN:Smith;John;;;\nTEL:2\nEND:VCARD\n",
             {"李四", "John Smith"},
             {{"1"}, {"2"}}},
        Case{"lower-case names, groups, quoted parameters with colons, tel: URIs",
             "begin:vcard\nitem1.tel;type=\"voice,cell\";x-label=\"a:b\":tel:+86-10-1\nfn:Wang\nend:vcard\n",
             {"Wang"},
             {{"+86-10-1"}}},
        Case{"folded lines and escapes",
             "BEGIN:VCARD\nFN:Anne\n  Marie\\, Jr.\nTEL:5\n 55\nEND:VCARD\n",
             {"Anne Marie, Jr."},
             {{"555"}}},
        Case{"quoted-printable UTF-8 with a soft break (2.1)",
             "BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B=\n=E4=BA=94\nTEL:9\nEND:"
             "VCARD\n",
             {"王五"},
             {{"9"}}},
        Case{"a card cut off before END, junk between cards, BOM, empty card dropped",
             "\xEF\xBB\xBFjunk line\nBEGIN:VCARD\nEND:VCARD\nBEGIN:VCARD\nFN:A\nTEL:1\nBEGIN:VCARD\nFN:B\n",
             {"A", "B"},
             {{"1"}, {}}},
        Case{"invalid UTF-8 is mended, not fatal",
             "BEGIN:VCARD\nFN:Bad\xFF\xFEName\nEND:VCARD\n",
             {"Bad\xEF\xBF\xBD\xEF\xBF\xBDName"},
             {{}}},
        Case{"nothing", "", {}, {}}),
    [](const auto& info) { return tarvel::test::paramName(info.index, info.param.what); });

class AddressBookTest : public DeviceTest {};

TEST_F(AddressBookTest, PlatformCallsReadTheDataFolderFile) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the book is created from it.
    std::ofstream(home() / "contacts.vcf") << "BEGIN:VCARD\nFN:张三\nN:张;三\nTEL:1\nTEL:2\nEMAIL:z@example.org\n"
                                              "END:VCARD\nBEGIN:VCARD\nFN:Only Name\nEND:VCARD\n";
    auto book = ABAddressBookCreate();
    // Stops the test here on a wrong count, since people[0] and people[1] are indexed below.
    ASSERT_EQ(ABAddressBookGetPersonCount(book), 2);
    auto people = ABAddressBookCopyArrayOfAllPeople(book);
    book.reset(); // records keep what they need

    EXPECT_EQ(ABRecordGetRecordID(people[0]), 1);
    EXPECT_EQ(ABRecordGetRecordID(people[1]), 2);
    EXPECT_EQ(ABRecordCopyCompositeName(people[0]).value_or(""), "张三");
    EXPECT_EQ(ABRecordCopyValue(people[0], kABPersonFirstNameProperty).value_or(""), "三");
    EXPECT_EQ(ABRecordCopyValue(people[0], kABPersonLastNameProperty).value_or(""), "张");
    auto tels = ABRecordCopyMultiValue(people[0], kABPersonPhoneProperty);
    ASSERT_EQ(ABMultiValueGetCount(tels), 2);
    EXPECT_EQ(ABMultiValueCopyValueAtIndex(tels, 1), "2");
    // Index 2 is one past the last of two numbers and gives an empty string.
    EXPECT_EQ(ABMultiValueCopyValueAtIndex(tels, 2), "");
    EXPECT_EQ(ABMultiValueGetCount(ABRecordCopyMultiValue(people[0], kABPersonEmailProperty)), 1);

    // This card has FN but no N: the first name stays absent instead of being split out of "Only
    // Name". Having no TEL gives a null list, which counts as 0.
    EXPECT_FALSE(ABRecordCopyValue(people[1], kABPersonFirstNameProperty).has_value());
    EXPECT_EQ(ABRecordCopyMultiValue(people[1], kABPersonPhoneProperty), nullptr);
    EXPECT_EQ(ABMultiValueGetCount(nullptr), 0);
}

TEST_F(AddressBookTest, MissingFileIsAnEmptyBook) {
    EXPECT_EQ(ABAddressBookGetPersonCount(ABAddressBookCreate()), 0);
}

} // namespace
