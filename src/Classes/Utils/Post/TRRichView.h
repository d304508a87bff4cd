#pragma once

#include "Classes/ZBLibrary/Components/view/RichView/ZBRichView.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// Receives the pieces of a post body in reading order, one line at a time. Every view handed over points into
// the line being parsed and lies on whole UTF-8 sequences.
class TRPostBodySink {
public:
    enum class Span { Text, DroppedTag, Picture, Smiley, Link };

    virtual ~TRPostBodySink() = default;
    // A run of plain text; never empty.
    virtual void text(std::string_view run) = 0;
    // The visible text of a link; never empty.
    virtual void link(std::string_view text) = 0;
    // A picture tag with a single-quoted address: the large tappable picture.
    virtual void bigPicture(std::string_view address) = 0;
    // A picture tag with a double-quoted address: the small inline picture.
    virtual void smallPicture(std::string_view address) = 0;
    // A smiley; `name` is letters and digits only, or empty when the tag named nothing usable.
    virtual void smiley(std::string_view name) = 0;
    // The end of a non-empty line.
    virtual void lineEnd() = 0;
    // How the parser classified [begin, end) of the current line; the spans of a line tile it in order. Only
    // checkers care.
    virtual void span(Span /*kind*/, std::size_t /*begin*/, std::size_t /*end*/) {}
};

// The server's post markup: line breaks, pictures, smileys and links; every other tag stays as written.
namespace TRPostBody {
// The body with its break tags turned into line feeds and every run of line-break characters thinned to its
// 2nd, 4th, ... characters, the way the forum's bodies have always been shown.
std::string collapseBreaks(std::string_view body);
// One line (no line feeds) into the sink, without lineEnd.
void parseLine(std::string_view line, TRPostBodySink& sink);
// A whole body: collapseBreaks, then every non-empty line, each followed by lineEnd.
void parseContent(std::string_view body, TRPostBodySink& sink);
// The address a tap on a picture starts the browser at: cut before its first ".thumb.".
std::string startPicAddress(std::string_view address);
// Whether a link's text is an address the web viewer may open (http or https).
bool isOpenableLink(std::string_view text);
} // namespace TRPostBody

// The body of a post or a private message: the forum's markup laid out as text runs, links, pictures and
// smileys. Tapping a picture opens the thread's picture browser, tapping a link the in-app web viewer.
class ZBFadeImageView;

class TRRichView : public ZBRichView {
public:
    TRRichView();
    explicit TRRichView(const CGRect& frame);
    ~TRRichView() override;
    std::string className() const override { return "TRRichView"; }

    // Lays out one line of body text.
    void parse(const std::string& line);
    // Lays out a whole body, line by line.
    void parseContentString(const std::string& content) override;
    // 100: a picture (opens the picture browser), 101: a link (opens the web viewer); others do nothing.
    void clickedAction(unsigned type, const std::string& title) override;

    const std::string& tid() const { return tid_; }
    void setTid(std::string tid) { tid_ = std::move(tid); }
    // A picture's view is made when its row first shows, and asked of the image manager then, while the view is in
    // a window (a body laid out only to measure its row, or kept in a list's cache and never shown, asks for none).
    // How many pictures still wait.
    size_t pendingPictureCount() const { return pendingPictures_; }

protected:
    std::shared_ptr<UIImageView> makePictureView(uint8_t kind, std::string_view source) override;
    void pictureShown(uint8_t kind, std::string_view source, const std::shared_ptr<UIImageView>& view) override;

private:
    class Layout;
    std::string tid_;
    size_t pendingPictures_ = 0;
};

using TRRichViewPtr = std::shared_ptr<TRRichView>;
