#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The index of a contacts-like list for the Chinese locale: the sections "A" to "Z" and "#". Latin names go
// under their first letter (accents ignored: "Émile" under E), Chinese names under the pinyin initial of their
// first character (张 under Z), everything else (digits, signs, empty names) under "#". Within a section names
// sort as the Chinese locale sorts them: Chinese names by pinyin first, then Latin ones (case, then accents,
// counting only where the letters agree).
//
// Backed by ICU; one collation is built for the process and used from the main thread only.
class UILocalizedIndexedCollation {
public:
    static UILocalizedIndexedCollation& currentCollation();

    // "A" ... "Z", "#".
    const std::vector<std::string>& sectionTitles() const { return titles_; }
    // The side index's entries: the section titles.
    const std::vector<std::string>& sectionIndexTitles() const { return titles_; }
    // The section an index entry stands for (the same position here).
    int sectionForSectionIndexTitleAtIndex(int index) const;

    // The section of a name.
    int sectionForString(const std::string& name) const;
    template <class T, class Key> int sectionForObject(const T& object, Key key) const {
        return sectionForString(key(object));
    }

    // Negative, zero or positive as a sorts before, with or after b.
    int compare(const std::string& a, const std::string& b) const;
    template <class T, class Key> std::vector<T> sortedArrayFromArray(std::vector<T> array, Key key) const {
        std::stable_sort(array.begin(), array.end(),
                         [&](const T& a, const T& b) { return compare(key(a), key(b)) < 0; });
        return array;
    }

    // The name's beginning equals the prefix, blind to letter case and accents ("émi" begins "Émile"; "王" does
    // not begin "小王"). The empty prefix begins every name.
    static bool hasPrefixIgnoringCaseAndDiacritics(const std::string& name, const std::string& prefix);

    ~UILocalizedIndexedCollation();
    UILocalizedIndexedCollation(const UILocalizedIndexedCollation&) = delete;
    UILocalizedIndexedCollation& operator=(const UILocalizedIndexedCollation&) = delete;

private:
    UILocalizedIndexedCollation();
    struct Icu;
    std::unique_ptr<Icu> icu_;
    std::vector<std::string> titles_;
};
