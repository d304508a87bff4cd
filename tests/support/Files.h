#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tarvel::test {

// The whole of a file as bytes; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace tarvel::test
