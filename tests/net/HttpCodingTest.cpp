/*
 * Checks how text crosses the wire: finding the charset in a Content-Type value, decoding a reply
 * body by it, and encoding form parts into a request body. Decoding is lenient and goes on past
 * bad bytes, while encoding is strict and gives an error with no body. A form without files is
 * URL-encoded; one file part turns it into multipart.
 */
#include "Platform/Net/HttpCoding.h"
#include "Platform/Foundation/Encoding.h"

#include <gtest/gtest.h>

namespace tarvel::net {
namespace {

// Two bytes per character, eight in all. The cases below rely on that when they cut after byte 2,
// between characters, or take byte 0 alone, half a character.
const std::string kGb = *text::utf8ToGb18030("论坛回复");
const std::string kFffd = "\xEF\xBF\xBD";

TEST(HttpCodingTest, CharsetIsReadFromTheContentTypeParameter) {
    // The parameter name matches in any letter case, and spaces and quotes around the value are
    // dropped. The value keeps its own case, and no charset gives an empty string.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"text/html; charset=GBK", "GBK"},
        {"text/html;charset=\"gb2312\"", "gb2312"},
        {"text/html; CHARSET = utf-8 ; q=1", "utf-8"},
        {"text/html", ""},
        {"", ""},
        {"text/html; x-charset-hint=1", ""}, // only the parameter itself
        {"application/json; format=x; charset=gb18030", "gb18030"},
    };
    for (const auto& [contentType, charset] : cases)
        EXPECT_EQ(charsetOf(contentType), charset) << contentType;
}

TEST(HttpCodingTest, BodyIsDecodedByItsCharsetWithBadBytesReplaced) {
    struct Case {
        std::string bytes;
        std::string contentType;
        std::string text;
    };
    // The four GB labels must all decode the same bytes alike. A stray byte costs one replacement
    // character and decoding picks up again right after it; half a character at the end also costs
    // one.
    const std::vector<Case> cases = {
        {"论坛", "text/plain", "论坛"},                      // no charset: UTF-8
        {"论坛", "text/plain; charset=nonsense-42", "论坛"}, // unknown charset: UTF-8
        {kGb, "text/plain; charset=GBK", "论坛回复"},
        {kGb, "text/plain; charset=x-gbk", "论坛回复"},
        {kGb, "text/plain; charset=GB2312", "论坛回复"},
        {kGb, "application/json; charset=gb18030", "论坛回复"},
        {"caf\xE9", "text/plain; charset=iso-8859-1", "café"},
        // Spoilt bytes cost a character each, never the whole text.
        {kGb.substr(0, 2) + "\xFF" + kGb.substr(2), "text/plain; charset=gbk", "论" + kFffd + "坛回复"},
        {kGb + kGb.substr(0, 1), "text/plain; charset=gbk", "论坛回复" + kFffd}, // cut at the end
        {"ok \xC3 ok", "text/plain", "ok " + kFffd + " ok"},
        {"", "text/plain; charset=gbk", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeBody(c.bytes, c.contentType), c.text) << c.contentType;
}

TEST(HttpCodingTest, UrlEncodedFormEscapesEveryValueInTheEncoding) {
    std::vector<FormPart> parts(3);
    parts[0].name = "k";
    parts[0].value = "论 a&b=c+d";
    parts[1].name = "id";
    parts[1].value = "1";
    // The name id comes twice on purpose: both values must be sent, in the order given, not merged
    // into one.
    parts[2].name = "id";
    parts[2].value = "2";
    const auto form = encodeForm(parts, text::Encoding::GB18030);
    EXPECT_EQ(form.error, "");
    EXPECT_EQ(form.contentType, "application/x-www-form-urlencoded; charset=GB18030");
    // The Chinese character is escaped from its GB18030 bytes, not its UTF-8 ones. A space becomes
    // %20, and &, = and + inside a value are escaped, as they would otherwise split the pair or
    // read as a space.
    EXPECT_EQ(form.body, "k=" + text::percentEscapeBytes(*text::utf8ToGb18030("论")) + "%20a%26b%3Dc%2Bd&id=1&id=2");
    EXPECT_EQ(encodeForm({}, text::Encoding::UTF8).body, "");
}

TEST(HttpCodingTest, MultipartNamesCannotBreakOutOfTheirHeader) {
    std::vector<FormPart> parts(1);
    parts[0].name = "a\"\r\nX-Injected: 1";
    parts[0].value = "bytes";
    parts[0].isFile = true;
    parts[0].fileName = "p\".jpg";
    parts[0].contentType = "file\r\nX-Other: 2";
    const auto form = encodeForm(parts, text::Encoding::UTF8);
    EXPECT_EQ(form.error, "");
    // In the name and the file name, quotes and line breaks are percent-escaped, so the quoted
    // value ends where it should.
    EXPECT_NE(form.body.find("name=\"a%22%0D%0AX-Injected: 1\"; filename=\"p%22.jpg\"\r\n"), std::string::npos)
        << form.body;
    // In the part's content type the line break is dropped instead of escaped, which joins the two
    // halves into one harmless line.
    EXPECT_NE(form.body.find("Content-Type: fileX-Other: 2\r\n\r\nbytes\r\n"), std::string::npos) << form.body;
    EXPECT_EQ(form.body.find("\r\nX-"), std::string::npos);
}

TEST(HttpCodingTest, InvalidTextIsAnErrorNotAHalfForm) {
    for (const bool multipart : {false, true}) {
        std::vector<FormPart> parts(2);
        parts[0].name = "ok";
        parts[0].value = "fine";
        parts[1].name = "msg";
        // The first two bytes of a three-byte UTF-8 character, with the third missing.
        parts[1].value = "broken \xE4\xB8";
        if (multipart) {
            parts.emplace_back();
            parts[2].name = "file";
            parts[2].isFile = true;
            parts[2].value = "\xFF\xFE"; // file bytes are never converted
        }
        const auto form = encodeForm(parts, text::Encoding::GB18030);
        // The error names the part at fault. Body and content type stay empty even though the
        // first part was fine, so a caller cannot send half a form by mistake.
        EXPECT_NE(form.error.find("\"msg\""), std::string::npos) << form.error;
        EXPECT_EQ(form.body, "");
        EXPECT_EQ(form.contentType, "");
    }
}

} // namespace
} // namespace tarvel::net
