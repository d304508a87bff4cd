#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sample_forum {

using FieldList = std::vector<std::pair<std::string, std::string>>;

struct FilePart {
    std::string name;
    std::string filename;
    std::string contentType;
    std::string data;
};

struct DecodedForm {
    FieldList fields;
    std::vector<FilePart> files;
};

// The value of a parameter of a header value such as `text/plain; charset=GB18030` ("" when absent).
std::string headerParameter(std::string_view headerValue, std::string_view name);
// The media type of a content type, lower-cased, without its parameters.
std::string mediaType(std::string_view contentType);

// Text in the named charset (empty means UTF-8) as UTF-8. Bytes that do not decode are kept as they are; the
// JSON writer later replaces them, so a bad request never loses the rest of its fields.
std::string toUtf8(std::string_view bytes, std::string_view charset);

// `a=1&b=%E4%B8%AD` in order, repeats kept, '+' read as a blank, each value decoded from the charset.
FieldList parseUrlEncoded(std::string_view text, std::string_view charset);

// A multipart/form-data body. Text parts are decoded from their own charset, else from `charset`; parts with a
// file name become files with their bytes unchanged. Answers nullopt when the body is not multipart data with
// that boundary.
std::optional<DecodedForm> parseMultipart(std::string_view body, std::string_view boundary, std::string_view charset);

} // namespace sample_forum
