/*
 * Compares and tidies text for contacts: a case-blind search, a phone number clean-up and a blank
 * test. The functions keep no state; the search and the blank test decode UTF-8 into UTF-16 first,
 * so letters outside ASCII are handled too.
 */
#include "Classes/UI/More/ContactsUtilities.h"

#include "Platform/Foundation/TextUtil.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace ContactsUtilities {

// ICU's indexOf gives -1 for an empty search text, so an empty text counts as not contained.
bool containsString(const std::string& receiver, const std::string& text) {
    icu::UnicodeString r = icu::UnicodeString::fromUTF8(receiver), t = icu::UnicodeString::fromUTF8(text);
    r.toLower();
    t.toLower();
    return r.indexOf(t) >= 0;
}

std::string telephoneWithReformat(const std::string& receiver) {
    std::string out = receiver;
    for (const char* c : {"-", " ", "(", ")"})
        if (out.find(c) != std::string::npos) out = tarvel::text::replaceAll(out, c, "");
    return out;
}

bool isBlank(const std::string& text) {
    const icu::UnicodeString s = icu::UnicodeString::fromUTF8(text);
    for (int32_t i = 0; i < s.length();) {
        const UChar32 c = s.char32At(i);
        if (!u_isUWhiteSpace(c)) return false;
        // A character outside the basic plane takes two UTF-16 units, so the step is 1 or 2.
        i += U16_LENGTH(c);
    }
    return true;
}

} // namespace ContactsUtilities
