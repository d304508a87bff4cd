// The post markup parser over arbitrary bytes: no undefined behaviour, no empty text run, every piece inside its
// line, and the classified spans of each line tiling it in order.

#include "Classes/Utils/Post/TRRichView.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Holds the state of one line at a time: startLine must come before the parser's callbacks and
// endLine after them, or the offsets and the text count of the previous line leak into the next.
class Checker : public TRPostBodySink {
public:
    void startLine(std::string_view line) {
        line_ = line;
        covered_ = 0;
        texts_ = 0;
    }
    void text(std::string_view run) override {
        check(!run.empty() && inside(run));
        ++texts_;
    }
    void link(std::string_view text) override { check(!text.empty() && inside(text)); }
    void bigPicture(std::string_view address) override { check(inside(address)); }
    void smallPicture(std::string_view address) override { check(inside(address)); }
    void smiley(std::string_view name) override {
        for (char c : name)
            check((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
    }
    void lineEnd() override {}
    void span(Span, std::size_t begin, std::size_t end) override {
        // For a 7-byte line, spans 0-3 and 3-7 pass; 0-3 followed by 4-7 aborts, because begin 4
        // is not the covered 3. Empty spans fail as well.
        check(begin == covered_ && end > begin && end <= line_.size());
        covered_ = end;
    }
    void endLine() {
        check(covered_ == line_.size());
        // Without a '<' there can be no markup, so the whole line has to arrive as a single text
        // run.
        if (line_.find('<') == std::string_view::npos) check(texts_ == 1);
    }

private:
    static void check(bool ok) {
        if (!ok) std::abort();
    }
    bool inside(std::string_view part) const {
        // Compares addresses, not contents: a piece must view the line's own bytes, and an equal
        // copy elsewhere fails. Empty pieces pass, since their pointer may be anything.
        return part.empty() ||
               (part.data() >= line_.data() && part.data() + part.size() <= line_.data() + line_.size());
    }

    std::string_view line_;
    std::size_t covered_ = 0;
    int texts_ = 0;
};

// Counts line ends so each non-empty line gives exactly one.
class LineCounter : public TRPostBodySink {
public:
    int lines = 0;
    void text(std::string_view) override {}
    void link(std::string_view) override {}
    void bigPicture(std::string_view) override {}
    void smallPicture(std::string_view) override {}
    void smiley(std::string_view) override {}
    void lineEnd() override { ++lines; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    // Owns the bytes that rest, line and the checker view, so it has to outlive the loop.
    const std::string collapsed = TRPostBody::collapseBreaks(body);

    Checker checker;
    int expectedLines = 0;
    std::string_view rest(collapsed);
    while (true) {
        const std::size_t lf = rest.find('\n');
        // substr clips npos to what is left, so a last line without a line feed is taken whole.
        const std::string_view line = rest.substr(0, lf);
        if (!line.empty()) {
            ++expectedLines;
            checker.startLine(line);
            TRPostBody::parseLine(line, checker);
            checker.endLine();
        }
        if (lf == std::string_view::npos) break;
        rest.remove_prefix(lf + 1);
    }
    LineCounter counter;
    // Takes the raw body, while the loop above walked the collapsed text: the two counts agree
    // only if parseContent drops empty lines in the same way.
    TRPostBody::parseContent(body, counter);
    if (counter.lines != expectedLines) std::abort();
    return 0;
}
