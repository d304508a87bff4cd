// The address book's vCard reader over arbitrary texts: cards are read as far as they go, never a crash, and
// the people it answers are numbered 1, 2, ... in order.

#include "Platform/Device/ABAddressBook.h"
#include "Platform/Foundation/Log.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        tarvel::log::setStderr(false);
        return true;
    }();
    (void)ready;
    const auto people = ABAddressBook::parseVCards(std::string_view(reinterpret_cast<const char*>(data), size));
    int expected = 1;
    for (const auto& p : people) {
        if (p.recordId != expected++) __builtin_trap();
    }
    return 0;
}
