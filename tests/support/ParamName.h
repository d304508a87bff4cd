#pragma once

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace tarvel::test {

// A parameterised test's name from its case's description: the index, then the description's ASCII words in
// camel case ("3_LowerCaseNamesGroups"). Stable from run to run, so `ctest -R` and `--gtest_filter` find it.
inline std::string paramName(size_t index, std::string_view description) {
    std::string name = std::to_string(index) + "_";
    bool upper = true;
    for (unsigned char c : description) {
        if (std::isalnum(c)) {
            name += upper ? char(std::toupper(c)) : char(c);
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

} // namespace tarvel::test
