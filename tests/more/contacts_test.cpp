// The SMS recommendation: the contacts read from the address book, their sections and order, the search, the
// check boxes and the message offered for a contact.

#include "MoreTestSupport.h"

#include "Classes/UI/More/ContactsMultiPickerController.h"
#include "Classes/UI/More/ContactsUtilities.h"
#include "Platform/Device/ABAddressBook.h"
#include "Platform/Device/MessageComposeModel.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UILocalizedIndexedCollation.h"
#include "Platform/UI/UINavigationItem.h"

#include <cstdlib>
#include <fstream>

namespace more_test {
namespace {

// Latin, accented, Chinese, a last name alone, no name at all, two numbers and a number written with signs.
constexpr const char* kContacts =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Émile Zola\r\nN:Zola;Émile;;;\r\nTEL:13800000001\r\n"
    "EMAIL:emile@example.org\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:adam smith\r\nTEL:13800000002\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:张伟\r\nN:张;伟;;;\r\nTEL:13800000003\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:王;;;;\r\nTEL:13800000004\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nTEL:13800000005\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Carl Two\r\nTEL;TYPE=HOME:13800000006\r\n"
    "TEL;TYPE=WORK:(010) 123-45 67\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zoe Nophone\r\nEMAIL:zoe@example.org\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:李娜\r\nTEL:13800000008\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bob\r\nTEL:13800000009\r\nEND:VCARD\r\n";

// Stands in for the screen that opened the picker and counts how often it is told of a cancel, so
// a test can tell one call from none or two.
class CancelCounter : public ContactsMultiPickerControllerDelegate {
public:
    void contactsMultiPickerControllerDidCancel(ContactsMultiPickerController*) override { ++cancels; }
    int cancels = 0;
};

// Each test starts from the same address book file, written before the picker exists. openPicker
// brings the application to the More tab and shows the picker; the static helpers then read
// sections, names and paths from the picker's own data, so most checks need no row to be on
// screen.
class ContactsTest : public MoreTest {
protected:
    void SetUp() override {
        MoreTest::SetUp();
        // Send records are shared by the whole process, so those of an earlier test are dropped
        // before any are counted.
        MessageComposeModel::resetRecords();
        // Written in binary mode so that the CRLF line ends reach the file unchanged. The
        // temporary stream closes at the end of the statement, so the file is complete before a
        // picker reads it.
        std::ofstream(ABAddressBook::defaultFile(), std::ios::binary) << kContacts;
    }

    // Presented modally in its own navigation controller, as the user centre shows it.
    std::shared_ptr<ContactsMultiPickerController> openPicker() {
        launchToMore();
        auto picker = std::make_shared<ContactsMultiPickerController>();
        // Kept in the fixture so that a test can read the count after the picker has closed.
        listener = std::make_shared<CancelCounter>();
        picker->setDelegate(listener);
        more()->presentModalViewController(UINavigationController::initWithRootViewController(picker), true);
        driver->step(1);
        // Cells are made during layout, so rows and check boxes can be tapped as soon as this
        // returns.
        layout();
        return picker;
    }

    static std::vector<std::string> names(const std::vector<std::shared_ptr<ContactsAddressBook>>& contacts) {
        std::vector<std::string> out;
        for (const auto& c : contacts)
            out.push_back(c->name());
        return out;
    }

    // The sections that hold contacts: title -> names in order.
    static std::vector<std::pair<std::string, std::vector<std::string>>>
    sections(ContactsMultiPickerController& picker) {
        std::vector<std::pair<std::string, std::vector<std::string>>> out;
        auto table = picker.tableView().get();
        for (int s = 0; s < picker.numberOfSectionsInTableView(table); ++s)
            if (picker.numberOfRowsInSection(table, s) > 0)
                out.emplace_back(picker.titleForHeaderInSection(table, s).value_or("<none>"),
                                 names(picker.listContent()[size_t(s)]));
        return out;
    }

    // Gives null both when nothing is presented and when something other than a composer is, so
    // the same call serves to check that it opened and that it closed.
    std::shared_ptr<MFMessageComposeViewController> composer(ContactsMultiPickerController& picker) {
        return std::dynamic_pointer_cast<MFMessageComposeViewController>(picker.modalViewController());
    }

    // The contacts-table index path of a name.
    static NSIndexPath pathOf(ContactsMultiPickerController& picker, const std::string& name) {
        // The first match wins, and an empty name finds the contact without one.
        const auto& list = picker.listContent();
        for (size_t s = 0; s < list.size(); ++s)
            for (size_t r = 0; r < list[s].size(); ++r)
                if (list[s][r]->name() == name) return {int(s), int(r)};
        // ADD_FAILURE does not stop the test, which goes on with row {0, 0}. Later failures in the
        // same test may only follow from this one.
        ADD_FAILURE() << "no contact " << name;
        return {0, 0};
    }

    std::shared_ptr<CancelCounter> listener;
};

TEST(ContactsText, NumbersLoseTheirSignsAndNamesUseThePartsThereAre) {
    // Brackets, spaces and dashes go, leaving the ten digits 0101234567. The next line shows that
    // a leading plus is kept.
    EXPECT_EQ(ContactsUtilities::telephoneWithReformat("(010) 123-45 67"), "0101234567");
    EXPECT_EQ(ContactsUtilities::telephoneWithReformat("+86 138-0000"), "+861380000");
    EXPECT_TRUE(ContactsUtilities::containsString("Émile ZOLA", "zola"));
    EXPECT_FALSE(ContactsUtilities::containsString("Émile", "emile")) << "case only, not accents";
    using P = ContactsMultiPickerController;
    // The arguments are full name, first name, last name. A full name that is not empty wins;
    // otherwise the parts present are joined with a space, so "Ann" and "Lee" give "Ann Lee" while
    // "王" alone gets no space. An empty full name counts as absent, and with nothing at all the
    // result is an empty string.
    EXPECT_EQ(P::displayName("张伟", "伟", "张"), "张伟");
    EXPECT_EQ(P::displayName(std::nullopt, "Ann", "Lee"), "Ann Lee");
    EXPECT_EQ(P::displayName(std::nullopt, std::nullopt, "王"), "王") << "no \"(null) 王\"";
    EXPECT_EQ(P::displayName("", "Ann", std::nullopt), "Ann");
    EXPECT_EQ(P::displayName(std::nullopt, std::nullopt, std::nullopt), "");
}

TEST(ContactsCollation, LettersChineseByPinyinAndTheRestUnderTheHash) {
    auto& c = UILocalizedIndexedCollation::currentCollation();
    // The letters A to Z and "#", 27 in all, so "#" has index 26.
    ASSERT_EQ(c.sectionTitles().size(), 27u);
    EXPECT_EQ(c.sectionTitles().front(), "A");
    EXPECT_EQ(c.sectionTitles().back(), "#");
    // An accented letter files under its base letter and a Chinese name under the first letter of
    // its pinyin. Digits, signs and the empty string all go to "#".
    const std::pair<const char*, const char*> cases[] = {{"adam", "A"}, {"Émile", "E"}, {"Ünal", "U"}, {"张伟", "Z"},
                                                         {"李娜", "L"}, {"王", "W"},    {"欧阳", "O"}, {"Ivan", "I"},
                                                         {"Vera", "V"}, {"1234", "#"},  {"", "#"},     {"@home", "#"}};
    for (const auto& [name, title] : cases)
        EXPECT_EQ(c.sectionTitles()[size_t(c.sectionForString(name))], title) << name;
    const std::vector<std::string> sorted = c.sortedArrayFromArray(
        std::vector<std::string>{"zoe", "Zack", "张伟", "赵敏", "Zöe"}, [](const std::string& s) { return s; });
    // The Chinese order: Chinese names (by pinyin) before Latin ones, Latin blind to case, then accents.
    EXPECT_EQ(sorted, (std::vector<std::string>{"张伟", "赵敏", "Zack", "zoe", "Zöe"}));
    // Case and accents are ignored on both sides. The last two checks set the limits: a prefix
    // longer than the text does not match, and neither does a character that stands further on.
    EXPECT_TRUE(UILocalizedIndexedCollation::hasPrefixIgnoringCaseAndDiacritics("Émile", "emi"));
    EXPECT_TRUE(UILocalizedIndexedCollation::hasPrefixIgnoringCaseAndDiacritics("emile", "ÉMI"));
    EXPECT_FALSE(UILocalizedIndexedCollation::hasPrefixIgnoringCaseAndDiacritics("Em", "emi"));
    EXPECT_FALSE(UILocalizedIndexedCollation::hasPrefixIgnoringCaseAndDiacritics("小王", "王"));
}

TEST_F(ContactsTest, ContactsComeInIndexSectionsSortedWithinEach) {
    auto picker = openPicker();
    EXPECT_EQ(picker->title(), "所有联系人");
    using Sections = std::vector<std::pair<std::string, std::vector<std::string>>>;
    // Nine contacts in eight sections. "王" has a last name only, the empty name goes to "#", and
    // Zoe is listed although she has no number. Under Z the Chinese name comes first, by the
    // collation order tested above.
    EXPECT_EQ(sections(*picker), (Sections{{"A", {"adam smith"}},
                                           {"B", {"Bob"}},
                                           {"C", {"Carl Two"}},
                                           {"E", {"Émile Zola"}},
                                           {"L", {"李娜"}},
                                           {"W", {"王"}},
                                           {"Z", {"张伟", "Zoe Nophone"}},
                                           {"#", {""}}}));
    auto table = picker->tableView().get();
    EXPECT_EQ(picker->numberOfSectionsInTableView(table), 28) << "every title and one more";
    EXPECT_EQ(picker->heightForHeaderInSection(table, 1), table->sectionHeaderHeight());
    // Sections keep their fixed places even when empty: D stays at index 3 but takes no height and
    // has no title, so it leaves no gap in the list.
    EXPECT_EQ(picker->heightForHeaderInSection(table, 3), 0) << "D is empty";
    EXPECT_FALSE(picker->titleForHeaderInSection(table, 3));

    // The index: the search symbol first; a letter goes to its section.
    const auto index = picker->sectionIndexTitlesForTableView(table);
    // Search symbol plus 27 titles. The symbol shifts every letter by one, so "C" stands at index
    // position 3 but leads to section 2.
    ASSERT_EQ(index.size(), 28u);
    EXPECT_EQ(index[0], UITableViewIndexSearch);
    EXPECT_EQ(index[3], "C");
    EXPECT_EQ(picker->sectionForSectionIndexTitle(table, "C", 3), 2);
    // Position 26 is section 25 once the symbol is taken off. The exact offset depends on row
    // heights, so the check only asks for a clear move down.
    table->indexTouched(26); // "Z"
    EXPECT_GT(table->contentOffset().y, 100);
    table->indexTouched(0); // the search symbol: back to the search bar, no section
    EXPECT_EQ(table->contentOffset().y, 0);

    // The contact without a name, and the look of a row.
    const auto noName = pathOf(*picker, "");
    // Asked of the data source directly, so the row near the end of the list need not be scrolled
    // into view.
    auto cell = picker->cellForRowAtIndexPath(table, noName);
    // The text is only a label for the row: the contact's name itself stays empty, which is how
    // pathOf found it.
    EXPECT_EQ(cell->textLabel()->text(), "No Name");
    EXPECT_TRUE(cell->textLabel()->font()->isItalic());
    auto box = std::dynamic_pointer_cast<UIButton>(cell->accessoryView());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->frame(), CGRectMake(30, 0, 28, 28));
    EXPECT_FALSE(box->isSelected());
    cell = picker->cellForRowAtIndexPath(table, pathOf(*picker, "Bob"));
    EXPECT_FALSE(cell->textLabel()->font()->isItalic());
    EXPECT_EQ(*picker->searchBar()->tintColor(), *UIColor::colorWithRed(24 / 255.0, 164 / 255.0, 222 / 255.0, 1));
}

TEST_F(ContactsTest, TheSearchMatchesBeginningsBlindToCaseAndAccents) {
    auto picker = openPicker();
    // The whole name counts as one text, so "EMILE Z" matches across the space. An empty search
    // matches everyone and gives all nine in the order of the sections.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"e", {"Émile Zola"}},
        {"EMILE Z", {"Émile Zola"}},
        {"zo", {"Zoe Nophone"}}, // not "Émile Zola", which has it further on
        {"张", {"张伟"}},
        {"Bobby", {}}, // longer than the name
        {"", {"adam smith", "Bob", "Carl Two", "Émile Zola", "李娜", "王", "张伟", "Zoe Nophone", ""}},
        {"a", {"adam smith"}}};
    for (const auto& [text, expected] : cases) {
        picker->filterContentForSearchText(text, "");
        EXPECT_EQ(names(picker->filteredListContent()), expected) << text;
    }

    // Typed into the bar: the results table comes over the list and lists them.
    ASSERT_TRUE(driver->tap(picker->searchBar()));
    EXPECT_FALSE(picker->searchBar()->showsCancelButton());
    ASSERT_TRUE(driver->type("ZO"));
    auto display = picker->searchDisplayController();
    ASSERT_TRUE(display);
    EXPECT_TRUE(display->isActive());
    EXPECT_TRUE(display->resultsTableShows());
    auto results = display->searchResultsTableView().get();
    // One data source serves both tables and answers by the table passed in: the results get a
    // single section and no index, while the contacts table keeps its 28 sections.
    EXPECT_EQ(picker->numberOfSectionsInTableView(results), 1);
    EXPECT_EQ(picker->numberOfRowsInSection(results, 0), 1);
    EXPECT_TRUE(picker->sectionIndexTitlesForTableView(results).empty());
    layout();
    EXPECT_TRUE(driver->showsText("Zoe Nophone"));
    // Return ends the search and takes the results table away again.
    driver->key(tarvel::host::Key::Return);
    EXPECT_FALSE(display->isActive());
    EXPECT_FALSE(display->resultsTableShows());
}

TEST_F(ContactsTest, ACheckBoxMarksTheRowUnderItInItsOwnTable) {
    auto picker = openPicker();
    auto table = picker->tableView();
    // In the contacts table.
    const auto carl = pathOf(*picker, "Carl Two");
    // The table hands out a cell only for a row it shows, and the tap needs the box on screen, so
    // the row is scrolled in first.
    table->scrollToRowAtIndexPath(carl, UITableViewScrollPositionMiddle, false);
    layout();
    auto box = std::dynamic_pointer_cast<UIButton>(table->cellForRowAtIndexPath(carl)->accessoryView());
    ASSERT_TRUE(driver->tap(box));
    // The mark is kept on the contact, and the box merely shows it.
    EXPECT_TRUE(picker->listContent()[size_t(carl.section)][size_t(carl.row)]->rowSelected());
    EXPECT_TRUE(box->isSelected());
    EXPECT_EQ(picker->selectedCount(), 1u);
    EXPECT_FALSE(picker->navigationItem()->rightBarButtonItem()) << "there is none to enable";

    // In the results: the result's contact, never the first contact of the list.
    ASSERT_TRUE(driver->tap(picker->searchBar()));
    ASSERT_TRUE(driver->type("李"));
    layout();
    auto results = picker->searchDisplayController()->searchResultsTableView();
    // Row {0, 0} exists in both tables: here it is 李娜, in the contacts it is adam smith. Looking
    // the box up in the wrong table would therefore mark adam smith, which the checks below rule
    // out.
    auto resultCell = results->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(resultCell);
    auto resultBox = std::dynamic_pointer_cast<UIButton>(resultCell->accessoryView());
    ASSERT_TRUE(resultBox);
    ASSERT_TRUE(driver->tap(resultBox));
    EXPECT_TRUE(picker->filteredListContent()[0]->rowSelected());
    EXPECT_EQ(picker->filteredListContent()[0]->name(), "李娜");
    EXPECT_FALSE(picker->listContent()[0][0]->rowSelected()) << "adam smith stays unmarked";
    // The count covers both tables: Carl Two from the list and 李娜 from the results.
    EXPECT_EQ(picker->selectedCount(), 2u);

    // A box whose row cannot be found does nothing.
    auto stray = UIButton::buttonWithType(UIButtonTypeCustom);
    // This button sits in no cell, so no row can be worked out from it; the count has to stay at
    // 2.
    picker->checkButtonTapped(stray.get(), nullptr);
    EXPECT_EQ(picker->selectedCount(), 2u);
}

// One outcome of the composer and the alert expected after it; the name becomes the ending of the
// test's name.
struct SendCase {
    const char* name;
    MessageComposeResult result;
    const char* alert; // nullptr: none
};

class ContactsSend : public ContactsTest, public ::testing::WithParamInterface<SendCase> {};

TEST_P(ContactsSend, AContactWithANumberIsOfferedTheRecommendation) {
    const SendCase& c = GetParam();
    tarvel::Settings::shared().set("citySite", "http://m.tarvel.example/");
    // The most talkative level used here, so the log check at the end also covers debug lines. The
    // level is global and is put back to Info afterwards.
    tarvel::log::setLevel(tarvel::log::Level::Debug);
    auto picker = openPicker();
    // Capturing starts once the picker is open, so the lines examined belong to choosing the
    // contact and sending.
    tarvel::log::Capture log;
    picker->didSelectRowAtIndexPath(picker->tableView().get(), pathOf(*picker, "Carl Two"));
    driver->step(1);
    auto sms = composer(*picker);
    ASSERT_TRUE(sms);
    // The site setting already ends in a slash, and "3g" is added straight to it.
    EXPECT_EQ(sms->body(), std::string(ContactsMultiPickerController::kRecommendation) + "http://m.tarvel.example/3g");
    EXPECT_EQ(sms->recipients(), (std::vector<std::string>{"0101234567"})) << "the second number, without signs";
    // Ends the composer with the wanted outcome directly, which reaches all three cases without
    // tapping its buttons.
    sms->finish(c.result);
    driver->step(1);
    EXPECT_FALSE(composer(*picker));
    auto alert = UIAlertView::topAlert();
    if (c.alert) {
        ASSERT_TRUE(alert);
        EXPECT_FALSE(alert->title());
        EXPECT_EQ(alert->message(), c.alert);
    } else {
        EXPECT_FALSE(alert);
    }
    EXPECT_TRUE(more()->modalViewController()) << "the picker stays open";
    // The row must not stay selected, or it would still look chosen after the composer has gone.
    EXPECT_FALSE(picker->tableView()->indexPathForSelectedRow());
    // Nothing of the contact or the message reaches the log.
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find("0101234567"), std::string::npos) << line;
        EXPECT_EQ(line.find("Carl"), std::string::npos) << line;
        EXPECT_EQ(line.find("推荐你"), std::string::npos) << line;
    }
    tarvel::log::setLevel(tarvel::log::Level::Info);
}

// The generator returns the case's name, so runs end in /Sent, /Failed or /Cancelled. GoogleTest
// requires such names to be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(Contacts, ContactsSend,
                         ::testing::Values(SendCase{"Sent", MessageComposeResult::Sent, "信息已发送"},
                                           SendCase{"Failed", MessageComposeResult::Failed, "信息发送失败"},
                                           SendCase{"Cancelled", MessageComposeResult::Cancelled, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactsTest, NoComposerWithoutANumberOrWhenTheDeviceCannotSendAndTheSwitchFailsSending) {
    auto picker = openPicker();
    // Zoe has an e-mail address but no number, so there is nobody to address a message to.
    picker->didSelectRowAtIndexPath(picker->tableView().get(), pathOf(*picker, "Zoe Nophone"));
    driver->step(1);
    EXPECT_FALSE(composer(*picker));

    tarvel::Settings::shared().set("canSendText", "0");
    // Bob has a number and gets a composer further down, so here only the setting can have held it
    // back.
    picker->didSelectRowAtIndexPath(picker->tableView().get(), pathOf(*picker, "Bob"));
    driver->step(1);
    EXPECT_FALSE(composer(*picker));
    tarvel::Settings::shared().set("canSendText", "1");

    // "发送" with the failure switch on.
    setenv("TARVEL_SMS_FAIL", "1", 1);
    picker->didSelectRowAtIndexPath(picker->tableView().get(), pathOf(*picker, "Bob"));
    driver->step(1);
    ASSERT_TRUE(composer(*picker));
    ASSERT_TRUE(driver->tap("发送"));
    unsetenv("TARVEL_SMS_FAIL");
    driver->step(1);
    ASSERT_TRUE(UIAlertView::topAlert());
    EXPECT_EQ(UIAlertView::topAlert()->message(), "信息发送失败");
    // One record for three attempts: the two that opened no composer left none.
    ASSERT_EQ(MessageComposeModel::records().size(), 1u);
    EXPECT_EQ(MessageComposeModel::records()[0].result, MessageComposeResult::Failed);
}

TEST_F(ContactsTest, TheBackButtonClosesThePickerAndTellsItsDelegate) {
    auto picker = openPicker();
    // The bar item only wraps the button as its custom view, so the button itself is what has to
    // be tapped.
    auto back = std::dynamic_pointer_cast<UIButton>(picker->navigationItem()->leftBarButtonItem()->customView());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->frame().size, CGSizeMake(51, 26));
    ASSERT_TRUE(driver->tap(back));
    driver->step(1);
    EXPECT_FALSE(more()->modalViewController());
    // Exactly one call: closing the picker must not report the cancel a second time.
    EXPECT_EQ(listener->cancels, 1);
}

TEST_F(ContactsTest, AnEmptyOrMissingBookListsNobody) {
    // SetUp has already written the file, and the picker reads it on opening, so it is removed in
    // between.
    std::filesystem::remove(ABAddressBook::defaultFile());
    auto picker = openPicker();
    auto table = picker->tableView().get();
    int rows = 0;
    // The sections remain without contacts, so the rows are added up over all of them.
    for (int s = 0; s < picker->numberOfSectionsInTableView(table); ++s)
        rows += picker->numberOfRowsInSection(table, s);
    EXPECT_EQ(rows, 0);
}

} // namespace
} // namespace more_test

namespace more_test {
namespace {

// The picker, a search, the composer and its outcome as the eye sees them: with TARVEL_TEST_SHOTS naming a
// folder, the frames are written there as PNGs.
TEST_F(ContactsTest, FramesForTheEye) {
    const char* folder = std::getenv("TARVEL_TEST_SHOTS");
    auto shot = [&](const char* name) {
        layout();
        // Without a folder the whole sequence still runs and lays out each screen; only the
        // writing of images is skipped.
        if (folder) {
            EXPECT_TRUE(driver->screenshot(std::filesystem::path(folder) / (std::string(name) + ".png")));
        }
    };
    auto picker = openPicker();
    shot("contacts-list");
    picker->tableView()->indexTouched(26);
    shot("contacts-index-z");
    picker->tableView()->indexTouched(0);
    ASSERT_TRUE(driver->tap(picker->searchBar()));
    ASSERT_TRUE(driver->type("e"));
    shot("contacts-search");
    // The search is ended first, so the composer opens from the plain contacts list.
    driver->key(tarvel::host::Key::Return);
    picker->didSelectRowAtIndexPath(picker->tableView().get(), pathOf(*picker, "Carl Two"));
    driver->step(1);
    shot("contacts-composer");
    ASSERT_TRUE(driver->tap("发送"));
    driver->step(1);
    shot("contacts-sent");
    // The failure switch is off here, so tapping send ends in an alert, and this check holds with
    // or without a folder.
    EXPECT_TRUE(UIAlertView::topAlert());
}

} // namespace
} // namespace more_test
