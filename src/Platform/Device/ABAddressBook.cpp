/*
 * Reads vCard text into a list of people and offers it through C-style calls. Parsing runs in
 * stages: unfold() joins physical lines into logical ones, parseLine() splits each into name,
 * parameters and value, and parseVCards() collects the properties between BEGIN and END into one
 * person. A book is filled once, when it is created from a file, and record references then point
 * into its list. The calls at the end accept null references and answer with nil, zero, -1 or
 * something empty.
 */
#include "Platform/Device/ABAddressBook.h"

#include "Platform/Foundation/Settings.h"
#include "Platform/Foundation/TextUtil.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The cast to unsigned char matters: toupper is undefined for negative values, which UTF-8 bytes
// above 0x7F become where char is signed.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Physical lines joined into logical ones: a line that starts with a blank or a tab continues the one before
// (folding); a quoted-printable value ending in "=" continues on the next line (vCard 2.1).
std::vector<std::string> unfold(std::string_view text) {
    std::vector<std::string> raw;
    size_t pos = 0;
    // The "<=" makes a final newline yield one more, empty line, and empty text yield one line.
    // parseLine() later drops these for having no colon.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        raw.emplace_back(line);
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    std::vector<std::string> out;
    bool softBreak = false;
    for (auto& line : raw) {
        // Tested before folding, so a continuation that starts with a blank keeps it: a value
        // ending in "Jo=" followed by the line "hn" becomes "John".
        if (!out.empty() && softBreak) {
            out.back().pop_back(); // the "=" of the soft break
            out.back() += line;
        } else if (!out.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            out.back() += line.substr(1);
        } else {
            out.push_back(line);
        }
        const std::string& last = out.back();
        // Judged on the joined line, so one value can run over many physical lines. The encoding
        // is looked for only before the first colon, which keeps base64 data ending in "=" from
        // swallowing the next line.
        softBreak = !last.empty() && last.back() == '=' &&
                    upper(last.substr(0, last.find(':'))).find("QUOTED-PRINTABLE") != std::string::npos;
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string decodeQuotedPrintable(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Both hex digits must be present: "=41" becomes 4 * 16 + 1 = 65, the letter "A". An "="
        // without two valid digits after it is copied as it stands.
        if (s[i] == '=' && i + 2 < s.size()) {
            int hi = hexDigit(s[i + 1]);
            int lo = hexDigit(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

// Splits a structured value on unescaped ";" and resolves the escapes \\ \; \, \n.
std::vector<std::string> components(std::string_view value) {
    // Starting with one part keeps back() valid and makes n separators give n + 1 parts:
    // "Lee;Ann;;" yields "Lee", "Ann" and two empty texts.
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        // The character after a backslash is consumed here, so an escaped ";" never reaches the
        // split below. A lone backslash at the very end is kept as text.
        if (c == '\\' && i + 1 < value.size()) {
            char n = value[++i];
            parts.back().push_back(n == 'n' || n == 'N' ? '\n' : n);
        } else if (c == ';') {
            parts.emplace_back();
        } else {
            parts.back().push_back(c);
        }
    }
    for (auto& p : parts)
        p = tarvel::text::trim(p);
    return parts;
}

std::string textValue(std::string_view value) {
    // Going through components() resolves the escapes, but it also trims around each bare ";": "a
    // ; b" comes back as "a;b".
    auto parts = components(value);
    // A plain text value keeps any unescaped ";" a careless writer left in it.
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i)
        joined += (i ? ";" : "") + parts[i];
    return tarvel::text::trim(joined);
}

bool hasCjk(std::string_view s) {
    // Three-byte UTF-8 sequences from U+2E80 up cover the CJK blocks; Latin names never use them.
    for (size_t i = 0; i + 2 < s.size(); ++i) {
        auto b = static_cast<unsigned char>(s[i]);
        // U+2E80 is encoded as E2 BA 80, so after a lead byte E2 the second byte must be at least
        // BA; this leaves out punctuation such as the curly apostrophe, E2 80 99. Continuation
        // bytes stop at BF and cannot pass for a lead byte, so stepping byte by byte works.
        if (b >= 0xE2 && b <= 0xEF && !(b == 0xE2 && static_cast<unsigned char>(s[i + 1]) < 0xBA)) return true;
    }
    return false;
}

struct Property {
    std::string name;   // upper case, group removed
    std::string params; // upper case
    std::string value;
};

std::optional<Property> parseLine(const std::string& line) {
    // The value starts after the first ":" that is not inside a quoted parameter.
    bool quoted = false;
    size_t colon = std::string::npos;
    // For TEL;TYPE="a:b":123 the colon between the quotes is passed over and the value is "123".
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon == std::string::npos) return std::nullopt;
    std::string head = line.substr(0, colon);
    Property p;
    size_t semi = head.find(';');
    p.name = upper(head.substr(0, semi));
    if (semi != std::string::npos) p.params = upper(head.substr(semi + 1));
    // A group prefix ends at the last dot of the name: "item1.TEL" becomes "TEL".
    size_t dot = p.name.rfind('.');
    if (dot != std::string::npos) p.name = p.name.substr(dot + 1);
    p.value = line.substr(colon + 1);
    // Decoding comes before the UTF-8 clean-up because the decoded bytes are what has to form
    // valid text; the escaped form is plain ASCII.
    if (p.params.find("QUOTED-PRINTABLE") != std::string::npos) p.value = decodeQuotedPrintable(p.value);
    p.value = tarvel::text::sanitizeUtf8(p.value);
    return p;
}

// A name already taken from FN is left alone. Otherwise a CJK name puts the family name first
// without a blank, "李" and "安" giving "李安", while "Ann" and "Lee" give "Ann Lee". With only one
// part present no blank is added.
void finish(ABPerson& person) {
    if (person.compositeName.empty()) {
        if (hasCjk(person.lastName) || hasCjk(person.firstName))
            person.compositeName = person.lastName + person.firstName;
        else if (!person.firstName.empty() && !person.lastName.empty())
            person.compositeName = person.firstName + " " + person.lastName;
        else
            person.compositeName = person.firstName + person.lastName;
    }
}

} // namespace

std::vector<ABPerson> ABAddressBook::parseVCards(std::string_view text) {
    // Left in place, the byte order mark would stick to the first property name, BEGIN would not
    // match and the first card would be lost.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<ABPerson> people;
    std::optional<ABPerson> card;
    // A card without any name, phone or e-mail is dropped before it gets a number, so the record
    // ids run 1, 2, 3 without gaps. The reset also makes a second call harmless, as when END is
    // followed by the next BEGIN.
    auto close = [&] {
        if (!card) return;
        finish(*card);
        if (!card->compositeName.empty() || !card->phones.empty() || !card->emails.empty()) {
            card->recordId = static_cast<int>(people.size()) + 1;
            people.push_back(std::move(*card));
        }
        card.reset();
    };
    for (const auto& line : unfold(text)) {
        auto p = parseLine(line);
        if (!p) continue;
        // The upper-case copy serves only the BEGIN and END comparisons; the fields below are read
        // from p->value with their case intact.
        std::string value = upper(tarvel::text::trim(p->value));
        if (p->name == "BEGIN" && value == "VCARD") {
            close(); // a card without its END still counts
            card.emplace();
            continue;
        }
        if (p->name == "END" && value == "VCARD") {
            close();
            continue;
        }
        // Properties before the first BEGIN or after an END belong to nobody and are ignored.
        if (!card) continue;
        if (p->name == "FN") {
            // A repeated FN or N replaces the earlier one, whereas TEL and EMAIL lines add up in
            // file order.
            card->compositeName = textValue(p->value);
        } else if (p->name == "N") {
            // Only the first two components are used; any further ones are ignored, and missing
            // ones give empty texts.
            auto parts = components(p->value);
            card->lastName = parts.size() > 0 ? parts[0] : "";
            card->firstName = parts.size() > 1 ? parts[1] : "";
        } else if (p->name == "TEL") {
            std::string tel = textValue(p->value);
            // A number written as a URI loses its scheme: "tel:+123" is stored as "+123".
            if (tarvel::text::startsWith(tel, "tel:")) tel = tel.substr(4);
            if (!tel.empty()) card->phones.push_back(tel);
        } else if (p->name == "EMAIL") {
            std::string mail = textValue(p->value);
            if (!mail.empty()) card->emails.push_back(mail);
        }
    }
    close();
    return people;
}

fs::path ABAddressBook::defaultFile() {
    return tarvel::AppPaths::dataFolder() / "contacts.vcf";
}

std::shared_ptr<ABAddressBook> ABAddressBook::create() {
    return createFromFile(defaultFile());
}

std::shared_ptr<ABAddressBook> ABAddressBook::createFromFile(const fs::path& file) {
    auto book = std::make_shared<ABAddressBook>();
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gives an empty book, not a null one, so callers can use the
    // result directly.
    if (!in) return book;
    std::ostringstream text;
    text << in.rdbuf();
    book->people_ = parseVCards(text.str());
    return book;
}

ABAddressBookRef ABAddressBookCreate() {
    return ABAddressBook::create();
}

// The records point straight at elements of people_, so that list must not grow or be reordered
// once records have been handed out.
std::vector<ABRecordRef> ABAddressBookCopyArrayOfAllPeople(const ABAddressBookRef& book) {
    std::vector<ABRecordRef> out;
    if (!book) return out;
    // Each record shares ownership of the book, so a record outlives the book's last other reference.
    for (const auto& p : book->people())
        out.push_back(ABRecordRef(book, &p));
    return out;
}

long ABAddressBookGetPersonCount(const ABAddressBookRef& book) {
    return book ? static_cast<long>(book->people().size()) : 0;
}

std::optional<std::string> ABRecordCopyValue(const ABRecordRef& person, ABPropertyID property) {
    if (!person) return std::nullopt;
    // The pointer stays null for a property that is not a name, so asking for phones or e-mails
    // here gives nil.
    const std::string* s = nullptr;
    if (property == kABPersonFirstNameProperty) s = &person->firstName;
    if (property == kABPersonLastNameProperty) s = &person->lastName;
    if (!s || s->empty()) return std::nullopt;
    return *s;
}

ABMultiValueRef ABRecordCopyMultiValue(const ABRecordRef& person, ABPropertyID property) {
    if (!person) return nullptr;
    const std::vector<std::string>* v = nullptr;
    if (property == kABPersonPhoneProperty) v = &person->phones;
    if (property == kABPersonEmailProperty) v = &person->emails;
    if (!v || v->empty()) return nullptr;
    // Unlike a record, this is a separate copy of the texts and does not keep the book alive.
    return std::make_shared<const std::vector<std::string>>(*v);
}

std::optional<std::string> ABRecordCopyCompositeName(const ABRecordRef& person) {
    if (!person || person->compositeName.empty()) return std::nullopt;
    return person->compositeName;
}

ABRecordID ABRecordGetRecordID(const ABRecordRef& person) {
    // Ids of parsed people start at 1, so -1 cannot be mistaken for one of them.
    return person ? person->recordId : -1;
}

long ABMultiValueGetCount(const ABMultiValueRef& values) {
    return values ? static_cast<long>(values->size()) : 0;
}

std::string ABMultiValueCopyValueAtIndex(const ABMultiValueRef& values, long index) {
    // The negative test has to come before the cast to size_t, which would turn -1 into a huge
    // index.
    if (!values || index < 0 || index >= static_cast<long>(values->size())) return {};
    return (*values)[static_cast<size_t>(index)];
}
