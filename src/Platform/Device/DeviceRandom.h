#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tarvel::device {

// Bytes from the kernel's random source (getrandom), for ids and tokens that must not be guessable.
std::vector<uint8_t> randomBytes(size_t count);
// Lower-case hex of `count` random bytes (2 * count digits).
std::string randomHex(size_t count);
std::string toHex(const std::vector<uint8_t>& bytes);

// Writes the whole file or nothing: a temporary file in the same folder, then a rename. Creates the folder.
// Mode 0600, since what lands here (ids, tokens) belongs to this user only.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view contents);

} // namespace tarvel::device
