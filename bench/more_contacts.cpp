// The recommendation picker's contact work: reading and sectioning an address book of 2,000 people (as the
// picker's view loads), and the filter behind one search keystroke over them.

#include "Classes/UI/More/ContactsMultiPickerController.h"
#include "Platform/Device/ABAddressBook.h"
#include "Platform/UI/UILocalizedIndexedCollation.h"
#include "support/TempHome.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

// 2,000 cards: Latin names with and without accents, Chinese names, a few without a name; one or two numbers.
std::string addressBook(int people) {
    const char* given[] = {"Anna", "Émile", "Bob", "Zoë", "Li", "Carl", "Ünal", "Mia"};
    const char* family[] = {"Smith", "Zola", "Müller", "Brown", "Ng", "García"};
    const char* chinese[] = {"张伟", "王芳", "李娜", "刘洋", "陈静", "杨磊", "赵敏", "黄强", "周杰", "吴丽"};
    std::string text;
    for (int i = 0; i < people; ++i) {
        text += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
        if (i % 50 != 0) {
            if (i % 2 == 0)
                text += std::string("FN:") + chinese[i % 10] + std::to_string(i % 7) + "\r\n";
            else
                text += std::string("FN:") + given[i % 8] + " " + family[i % 6] + "\r\n";
        }
        text += "TEL:(010) " + std::to_string(1000000 + i) + "\r\n";
        if (i % 3 == 0) text += "TEL:138-0000-" + std::to_string(1000 + i) + "\r\n";
        text += "END:VCARD\r\n";
    }
    return text;
}

struct Fixture {
    Fixture() {
        std::ofstream(ABAddressBook::defaultFile(), std::ios::binary) << addressBook(2000);
        UILocalizedIndexedCollation::currentCollation(); // built once per process, as in the client
    }
    tarvel::test::TempHome home{true};
};

void BM_ContactsLoad2000(benchmark::State& state) {
    Fixture fixture;
    for (auto _ : state) {
        auto picker = std::make_shared<ContactsMultiPickerController>();
        picker->view(); // reads the book and sections it
        benchmark::DoNotOptimize(picker->listContent().size());
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_ContactsLoad2000)->Unit(benchmark::kMillisecond);

void BM_ContactsSearchKeystroke(benchmark::State& state) {
    Fixture fixture;
    auto picker = std::make_shared<ContactsMultiPickerController>();
    picker->view();
    for (auto _ : state) {
        picker->filterContentForSearchText("emi", "");
        benchmark::DoNotOptimize(picker->filteredListContent().size());
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_ContactsSearchKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace
