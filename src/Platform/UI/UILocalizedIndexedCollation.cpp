#include "Platform/UI/UILocalizedIndexedCollation.h"

#include "Platform/Foundation/Log.h"

#include <unicode/alphaindex.h>
#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cctype>

namespace {

const icu::Locale& chinese() {
    static const icu::Locale locale("zh");
    return locale;
}

// Case folded, decomposed, combining marks dropped: the form in which "É", "é" and "e" are one letter.
icu::UnicodeString folded(const std::string& text) {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_SUCCESS(status)) {
        icu::UnicodeString decomposed = nfd->normalize(s, status);
        if (U_SUCCESS(status)) s = decomposed;
    }
    icu::UnicodeString out;
    for (int32_t i = 0; i < s.length();) {
        const UChar32 c = s.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) out.append(c);
        i += U16_LENGTH(c);
    }
    out.foldCase();
    return out;
}

} // namespace

struct UILocalizedIndexedCollation::Icu {
    std::unique_ptr<icu::Collator> collator;
    std::unique_ptr<icu::AlphabeticIndex> index;
};

UILocalizedIndexedCollation& UILocalizedIndexedCollation::currentCollation() {
    // Never destroyed: lists may still sort while statics go at exit.
    static auto* collation = new UILocalizedIndexedCollation();
    return *collation;
}

UILocalizedIndexedCollation::UILocalizedIndexedCollation() : icu_(std::make_unique<Icu>()) {
    for (char c = 'A'; c <= 'Z'; ++c)
        titles_.emplace_back(1, c);
    titles_.emplace_back("#");

    UErrorCode status = U_ZERO_ERROR;
    icu_->collator.reset(icu::Collator::createInstance(chinese(), status));
    if (U_FAILURE(status)) {
        tarvel::log::warning(std::string("collation: no Chinese collator: ") + u_errorName(status));
        icu_->collator.reset();
    }
    status = U_ZERO_ERROR;
    auto index = std::make_unique<icu::AlphabeticIndex>(chinese(), status);
    // Latin names are indexed by their own letters, whatever the pinyin buckets lack (I, U, V).
    if (U_SUCCESS(status)) index->addLabels(icu::Locale::getEnglish(), status);
    if (U_SUCCESS(status)) index->getBucketCount(status); // builds the buckets now, not at the first name
    if (U_SUCCESS(status))
        icu_->index = std::move(index);
    else
        tarvel::log::warning(std::string("collation: no Chinese index: ") + u_errorName(status));
}

UILocalizedIndexedCollation::~UILocalizedIndexedCollation() = default;

int UILocalizedIndexedCollation::sectionForSectionIndexTitleAtIndex(int index) const {
    if (index < 0 || index >= int(titles_.size())) return int(titles_.size()) - 1;
    return index;
}

int UILocalizedIndexedCollation::sectionForString(const std::string& name) const {
    const int other = int(titles_.size()) - 1;
    if (name.empty()) return other;
    std::string label;
    if (icu_->index) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t bucket = icu_->index->getBucketIndex(icu::UnicodeString::fromUTF8(name), status);
        if (U_SUCCESS(status)) {
            // Walk to the bucket to read its label (the index keeps no random access to labels).
            icu_->index->resetBucketIterator(status);
            while (U_SUCCESS(status) && icu_->index->nextBucket(status)) {
                if (icu_->index->getBucketIndex() == bucket) {
                    if (icu_->index->getBucketLabelType() == U_ALPHAINDEX_NORMAL)
                        icu_->index->getBucketLabel().toUTF8String(label);
                    break;
                }
            }
        }
    } else {
        // Without ICU's index: ASCII letters only.
        const unsigned char c = static_cast<unsigned char>(name[0]);
        if (std::isalpha(c)) label = std::string(1, char(std::toupper(c)));
    }
    if (label.size() == 1 && label[0] >= 'A' && label[0] <= 'Z') return label[0] - 'A';
    // A label of another script (the index adds none for zh, but a Latin label could come folded).
    icu::UnicodeString l = folded(label);
    if (l.length() == 1 && l[0] >= u'a' && l[0] <= u'z') return l[0] - u'a';
    return other;
}

int UILocalizedIndexedCollation::compare(const std::string& a, const std::string& b) const {
    if (!icu_->collator) return a.compare(b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = icu_->collator->compareUTF8(a, b, status);
    if (U_FAILURE(status)) return a.compare(b);
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

bool UILocalizedIndexedCollation::hasPrefixIgnoringCaseAndDiacritics(const std::string& name,
                                                                     const std::string& prefix) {
    if (prefix.empty()) return true;
    const icu::UnicodeString n = folded(name), p = folded(prefix);
    return n.length() >= p.length() && n.startsWith(p);
}
