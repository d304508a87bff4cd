#pragma once

#include "Platform/Foundation/Encoding.h"
#include "Platform/Net/HttpRequest.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarvel::net {

// The charset as a form's content type names it: "utf-8" or "GB18030".
std::string_view charsetName(text::Encoding e);

// A form body ready to send. error is set (and the rest empty) when a text field cannot be encoded.
struct EncodedForm {
    std::string contentType;
    std::string body;
    std::string error;
};

// url-encoded when no part is a file, multipart otherwise; text (names and values) in the encoding, whose
// charset the content type names. Parts keep their order; a name may repeat.
EncodedForm encodeForm(const std::vector<FormPart>& parts, text::Encoding e);

// The charset parameter of a Content-Type value ("" when none), unquoted.
std::string charsetOf(std::string_view contentType);

// A reply body as UTF-8 text, decoded by the charset its content type names (UTF-8 when it names none or one
// that is not known). Bytes that do not decode become U+FFFD, so a mostly readable body stays readable.
std::string decodeBody(std::string_view bytes, std::string_view contentType);
// The same, taking the bytes: valid UTF-8 is moved through, not copied.
std::string decodeBody(std::string&& bytes, std::string_view contentType);

} // namespace tarvel::net
