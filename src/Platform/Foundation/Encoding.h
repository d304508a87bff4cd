#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvel::text {

enum class Encoding { UTF8, GB18030 };

// "utf-8" / "gb18030" (also understood when reading: "gbk", "gb2312", "cp936", any case).
std::string_view encodingName(Encoding e);
std::optional<Encoding> encodingFromName(std::string_view charset);

// UTF-8 to and from GB 18030 through iconv. Invalid input gives nullopt, never a cut or half-converted text.
std::optional<std::string> utf8ToGb18030(std::string_view utf8);
std::optional<std::string> gb18030ToUtf8(std::string_view gb);
// Bytes of a UTF-8 text in an encoding (UTF-8 returns the text itself when it is valid).
std::optional<std::string> encode(std::string_view utf8, Encoding e);
std::optional<std::string> decode(std::string_view bytes, Encoding e);

// Percent-escaping: every byte that is not an unreserved character (A-Z a-z 0-9 - . _ ~) or that is in
// `alsoEscape` becomes %XX (uppercase hex). The default set escapes everything a query value must not carry.
std::string percentEscapeBytes(std::string_view bytes);
// The text's bytes in the encoding, escaped; nullopt when the text cannot be encoded.
std::optional<std::string> percentEscape(std::string_view utf8, Encoding e = Encoding::UTF8);
// %XX back to bytes ('+' stays '+' unless plusIsSpace).
std::string percentUnescape(std::string_view s, bool plusIsSpace = false);

} // namespace tarvel::text
