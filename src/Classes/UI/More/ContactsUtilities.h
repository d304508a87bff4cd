#pragma once

#include <string>

// Text helpers of the contacts picker.
namespace ContactsUtilities {

// The lower-cased receiver contains the lower-cased text.
bool containsString(const std::string& receiver, const std::string& text);
// The receiver without any "-", " ", "(" or ")": "(010) 123-45 67" -> "010123 4567" -> "0101234567".
std::string telephoneWithReformat(const std::string& receiver);
// Nothing but white space and line breaks (or nothing at all).
bool isBlank(const std::string& text);

} // namespace ContactsUtilities
