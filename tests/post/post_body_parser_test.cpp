// The post markup parser through a recording sink: every body below is compared as the exact sequence of pieces
// it gives, because separate text runs wrap differently from one joined run.

#include "Classes/Utils/Post/TRRichView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes pieces as T(text) L(link) B(big picture) S(small picture) F(smiley) and | for a line end, and checks
// that the classified spans of every line tile it.
class Recorder : public TRPostBodySink {
public:
    std::string out;
    // End of the last span in the current line, as an offset from the start of that line.
    std::size_t covered = 0;
    // Once false it stays false, so one check at the end covers all lines of a body.
    bool tiled = true;

    void text(std::string_view run) override {
        // An empty run would be a piece that draws nothing, so the parser must leave it out
        // instead of reporting it.
        EXPECT_FALSE(run.empty());
        out += "T(" + std::string(run) + ")";
    }
    void link(std::string_view text) override { out += "L(" + std::string(text) + ")"; }
    void bigPicture(std::string_view address) override { out += "B(" + std::string(address) + ")"; }
    void smallPicture(std::string_view address) override { out += "S(" + std::string(address) + ")"; }
    void smiley(std::string_view name) override { out += "F(" + std::string(name) + ")"; }
    void lineEnd() override {
        out += "|";
        covered = 0;
    }
    void span(Span, std::size_t begin, std::size_t end) override {
        // Spans must come in order, without gap, overlap or empty span. After (0,3), the span
        // (3,5) passes and (4,6) or (3,3) fails.
        tiled = tiled && begin == covered && end > begin;
        covered = end;
    }
};

struct Case {
    const char* name;
    std::string body;
    std::string pieces;
};

const std::vector<Case> kCases = {
    // Break tags and collapsing runs of line breaks.
    {"single break joins words", "a<br />b", "T(ab)|"},
    {"two breaks give two lines", "a<br /><br />b", "T(a)|T(b)|"},
    {"break tag then line feed", "a<br/>\nb", "T(a)|T(b)|"},
    {"every break form", "a<br>\nb<br/>\nc<br />\nd<BR>\ne<BR/>\nf<BR />\ng", "T(a)|T(b)|T(c)|T(d)|T(e)|T(f)|T(g)|"},
    {"other break spellings stay", "a<Br>b", "T(a<Br>)T(b)|"},
    {"three breaks give one", "a\n\n\nb", "T(a)|T(b)|"},
    {"only breaks give nothing", "<br /><br />\n<BR>", ""},
    {"break before CR LF leaves CR in line", "a<br />\r\nb", "T(a\rb)|"},
    // Links.
    {"address link between text", "x<a href='http://e.cn'>http://t.cn/z</a>y", "T(x)L(http://t.cn/z)T(y)|"},
    {"link text is taken as written", "<a href=x>http</a>", "L(http)|"},
    {"empty link shows nothing", "a<a href=x></a>b", "T(a)T(b)|"},
    {"link without closer is text", "<abbr>x", "T(<abbr>)T(x)|"},
    {"lower closer beats earlier upper one", "<a>p</A>q</a>", "L(p</A>q)|"},
    {"upper closer when no lower one", "a</A>b<a>c</A>", "T(a</A>)T(b)L(c)|"},
    {"closer inside the opening tag", "<a</a>x", "T(<a</a>)T(x)|"},
    {"closer inside a quoted attribute", "<a href=\"x</a>\">y</a>z", "L(\">y)T(z)|"},
    // Pictures.
    {"single-quoted picture", "<img src='http://p/a.thumb.jpg'>", "B(http://p/a.thumb.jpg)|"},
    {"picture without closing quote", "t<img src='http://p/a.jpg>x", "T(t)T(x)|"},
    {"greater-than before a picture", "a>b<img src='u'>c", "T(a>b)B(u)T(c)|"},
    {"double-quoted picture", "<img src=\"s.gif\" />", "S(s.gif)|"},
    {"upper-case SRC is dropped", "<IMG SRC='u'>z", "T(z)|"},
    {"picture tag without address", "a<img>b", "T(a)T(b)|"},
    {"address only after the tag", "a<img>b<img src='u'>", "T(a)T(b)B(u)|"},
    {"closing quote only after the tag", "<img src='u>v'>w", "T(v'>w)|"},
    {"double quote only after the tag", "<img src=\"u>v\">w", "T(v\">w)|"},
    {"pattern cut by the tag end", "<img src=>'u'>", "T('u'>)|"},
    // Smileys.
    {"smiley", "a<face src='images/tiger/12.gif'>b", "T(a)F(12)T(b)|"},
    {"one-digit smiley", "<face tiger/5.gif>", "F(5)|"},
    {"long smiley keeps three characters", "<face tiger/1234.gif>", "F(123)|"},
    {"smiley code cut at the line end", "<fac tiger/1>", "F()|"},
    {"smiley name is never a path", "<face tiger//ab>", "F()|"},
    {"smiley name with dots is empty", "<face tiger/../x>", "F()|"},
    {"smiley code never splits a character", "<face tiger/\xF0\x9F\x98\x80\xF0\x9F\x98\x80>", "F()|"},
    {"face tag without tiger is dropped", "a<face x>b", "T(a)T(b)|"},
    // Other tags and the end of the line.
    {"bold tag shows as text", "<b>bold</b>", "T(<b>)T(bold</b>)|"},
    {"less-than among last three characters", "ab<im", "T(ab<im)|"},
    {"three wide characters after less-than", "x<中文", "T(x<中文)|"},
    {"less-than without greater-than", "a<img src='u' b", "T(a<img src='u' b)|"},
    {"plain Chinese lines", "中文<br /><br />文字", "T(中文)|T(文字)|"},
};

TEST(PostBodyParser, BodiesGiveTheirPieces) {
    for (const Case& c : kCases) {
        // A fresh recorder for each body, because out and tiled build up over calls.
        Recorder r;
        TRPostBody::parseContent(c.body, r);
        EXPECT_EQ(r.out, c.pieces) << c.name;
        EXPECT_TRUE(r.tiled) << c.name;
    }
}

TEST(PostBodyParser, CollapsingKeepsEverySecondBreak) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\n", ""}, {"\n\n", "\n"}, {"\r\n", "\n"}, {"\n\r", "\r"}, {"<br />\r\n", "\r"}, {"a\n\n\n\nb", "a\n\nb"},
        {"<<br><br>", "<\n"}, {"a<br><b<br/>", "a<b"}, {"<br", "<br"}, {"x<BR />\n<br>\ny", "x\n\ny"}, {"<b>", "<b>"},
        // Mixed case, a blank without the slash, and forms cut short by the end are no breaks.
        {"<Br><bR>", "<Br><bR>"}, {"a<br >b", "a<br >b"}, {"a<BR/ >b", "a<BR/ >b"}, {"x<br /", "x<br /"},
        {"x<br/", "x<br/"}, {"x<BR", "x<BR"}, {"<br>", ""}, {"<br><br>", "\n"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(TRPostBody::collapseBreaks(in), out) << in;
}

TEST(PostBodyParser, AdversarialLinesEndAndTile) {
    std::string openers;
    // No opener has a closer, so a parser that searched from each one to the end of the line would
    // scan up to 200000 bytes 20000 times over.
    for (int i = 0; i < 20000; ++i)
        openers += "<a href=x>";
    Recorder r;
    TRPostBody::parseLine(openers, r);
    EXPECT_TRUE(r.tiled);
    // 20000 openers of 10 bytes each make 200000. The total can be read here because parseLine is
    // expected to report no line end, which would set covered back to 0.
    EXPECT_EQ(r.covered, openers.size());
}

// A MiB of tags whose attribute search once ran to the end of the line for every tag (seconds, on the main
// thread): each tag is searched inside itself only, and every one of them is dropped.
TEST(PostBodyParser, AMebibyteOfBareTagsIsDroppedTagByTag) {
    for (const std::string unit : {"<img>", "<face>", "<img src='a>", "<IMG src=\"b>"}) {
        std::string line;
        while (line.size() < (1u << 20))
            line += unit;
        Recorder r;
        TRPostBody::parseLine(line, r);
        EXPECT_TRUE(r.tiled) << unit;
        EXPECT_EQ(r.covered, line.size()) << unit;
        EXPECT_EQ(r.out, "") << unit;
    }
}

TEST(PostBodyParser, PictureStartAndOpenableLinks) {
    // The suffix .thumb.jpg is cut off whole, extension included; an address without it comes back
    // unchanged.
    EXPECT_EQ(TRPostBody::startPicAddress("http://p/a.thumb.jpg"), "http://p/a");
    EXPECT_EQ(TRPostBody::startPicAddress("http://p/a.jpg"), "http://p/a.jpg");
    EXPECT_TRUE(TRPostBody::isOpenableLink("http://t.cn/z"));
    EXPECT_TRUE(TRPostBody::isOpenableLink("HTTPS://t.cn"));
    for (const char* text : {"httpfoo", "http://", "https:x", "http:/a", "javascript:x"})
        EXPECT_FALSE(TRPostBody::isOpenableLink(text)) << text;
}

} // namespace
