#include "Classes/Utils/Post/TRRichView.h"

#include "Classes/SystemManagers/Globals.h"
#include "Classes/Utils/HtmlViewerController.h"
#include "Classes/Utils/Post/ImageView/PostImageController.h"
#include "Classes/ZBLibrary/Components/view/ZBFadeImageView.h"
#include "Classes/ZBLibrary/Components/view/ZBImageOption.h"
#include "Classes/ZBLibrary/Managers/ZBCacheManager.h"
#include "Classes/ZBLibrary/Managers/ZBImageManager.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UINavigationController.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace {

constexpr std::size_t npos = std::string_view::npos;
// Layout attaches these numbers to tappable pieces and clickedAction tells them apart by it;
// pieces that take no tap are put with 0.
constexpr unsigned kPictureAction = 100;
constexpr unsigned kLinkAction = 101;

// In UTF-8 every byte after the first of a character has the bit pattern 10xxxxxx.
bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// UTF-16 units of the UTF-8 sequence that starts with `lead` (stray bytes count as one unit each).
std::size_t unitsOf(unsigned char lead) {
    // Sequences led by F0 or higher encode characters beyond U+FFFF, which UTF-16 writes as a pair
    // of units.
    return lead >= 0xF0 ? 2 : 1;
}

// The byte position after at most `units` UTF-16 units from `pos`, never inside a character.
std::size_t advanceUnits(std::string_view s, std::size_t pos, std::size_t units) {
    while (pos < s.size()) {
        const std::size_t u = unitsOf(static_cast<unsigned char>(s[pos]));
        // A character needing two units is not split when only one is left: for a letter followed
        // by a four-byte character, asking for 2 units stops after the letter, at byte 1.
        if (u > units) break;
        units -= u;
        ++pos;
        while (pos < s.size() && isContinuation(static_cast<unsigned char>(s[pos])))
            ++pos;
    }
    return pos;
}

// Whether [pos, end of s) holds at least `units` UTF-16 units; looks no further than it needs to.
bool hasUnits(std::string_view s, std::size_t pos, std::size_t units) {
    // Stopping as soon as enough units are seen keeps the check cheap on long lines, where it runs
    // for each '<' examined.
    std::size_t seen = 0;
    for (; pos < s.size() && seen < units; ++pos)
        if (!isContinuation(static_cast<unsigned char>(s[pos]))) seen += unitsOf(static_cast<unsigned char>(s[pos]));
    return seen >= units;
}

// Changes ASCII letters only, so the bytes of multi-byte characters pass through untouched and the
// locale plays no part.
char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isNameCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The first occurrence of a fixed pattern at or after a position that only ever grows, remembered so a line
// full of openers without a closer is still scanned once.
class ForwardFinder {
public:
    ForwardFinder(std::string_view text, std::string_view pattern) : text_(text), pattern_(pattern) {}
    // Successive calls must not pass a smaller position. A remembered hit at or after from is
    // still the first one, and a remembered npos stays final because a later start cannot find
    // more.
    std::size_t find(std::size_t from) {
        if (!known_ || (at_ != npos && at_ < from)) {
            at_ = text_.find(pattern_, from);
            known_ = true;
        }
        return at_;
    }

private:
    std::string_view text_;
    std::string_view pattern_;
    std::size_t at_ = npos;
    bool known_ = false;
};

// `pattern` inside the tag body (lt, gt), or npos. Only the tag is searched, never the rest of the line: a line
// of many tags would otherwise be scanned once per tag.
std::size_t findInTag(std::string_view line, std::string_view pattern, std::size_t lt, std::size_t gt) {
    return line.substr(0, gt).find(pattern, lt + 1);
}

// `c` between `from` and the tag's end `gt`, or npos.
std::size_t findBefore(std::string_view line, char c, std::size_t from, std::size_t gt) {
    return from >= gt ? npos : line.substr(0, gt).find(c, from);
}

} // namespace

namespace TRPostBody {

namespace {
// The length of the break tag at body[i] ("<br>", "<br/>", "<br />" in lower or upper case), 0 when none is.
// The letters are both lower or both upper case ("<Br>" is no break); read byte by byte, as every tag of a body
// is asked.
std::size_t breakTagLength(std::string_view body, std::size_t i) {
    const std::size_t n = body.size();
    if (i + 3 >= n) return 0;
    const char r = body[i + 1] == 'b' ? 'r' : body[i + 1] == 'B' ? 'R' : '\0';
    if (r == '\0' || body[i + 2] != r) return 0;
    switch (body[i + 3]) {
    case '>':
        return 4;
    case '/':
        return i + 4 < n && body[i + 4] == '>' ? 5 : 0;
    case ' ':
        return i + 5 < n && body[i + 4] == '/' && body[i + 5] == '>' ? 6 : 0;
    default:
        return 0;
    }
}
} // namespace

namespace {
// The first '<', '\n' or '\r' at or after `i`, or n: eight bytes at a time (a byte equal to one of the three
// leaves a zero byte in its XOR, which the word test finds), then byte by byte for the rest.
std::size_t nextBreakCandidate(std::string_view body, std::size_t i) {
    const std::size_t n = body.size();
    constexpr uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
    const auto hasZeroByte = [](uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, body.data() + i, 8);
        if (hasZeroByte(word ^ (kOnes * '<')) || hasZeroByte(word ^ (kOnes * '\n')) ||
            hasZeroByte(word ^ (kOnes * '\r')))
            break;
    }
    while (i < n && body[i] != '<' && body[i] != '\n' && body[i] != '\r')
        ++i;
    return i;
}

void collapseBreaksInto(std::string_view body, std::string& out) {
    // One pass: break tags count as line-break characters, and of every run of line-break characters only the
    // 2nd, 4th, ... stay (a tag as "\n"). Stretches without a candidate are copied whole.
    out.clear();
    out.reserve(body.size());
    std::size_t runPosition = 0;
    const std::size_t n = body.size();
    std::size_t i = 0;
    while (i < n) {
        const std::size_t j = nextBreakCandidate(body, i);
        if (j > i) {
            out.append(body.substr(i, j - i));
            runPosition = 0;
            i = j;
            if (i == n) break;
        }
        const char c = body[i];
        if (c == '\n' || c == '\r') {
            if (runPosition++ % 2 == 1) out += c;
            ++i;
        } else if (const std::size_t length = breakTagLength(body, i)) {
            if (runPosition++ % 2 == 1) out += '\n';
            i += length;
        } else {
            out += '<';
            runPosition = 0;
            ++i;
        }
    }
}
} // namespace

std::string collapseBreaks(std::string_view body) {
    std::string out;
    collapseBreaksInto(body, out);
    return out;
}

void parseLine(std::string_view line, TRPostBodySink& sink) {
    const std::size_t n = line.size();
    auto putText = [&](std::size_t a, std::size_t b) {
        if (b <= a) return;
        sink.span(TRPostBodySink::Span::Text, a, b);
        sink.text(line.substr(a, b - a));
    };
    ForwardFinder lowerCloser(line, "</a>");
    ForwardFinder upperCloser(line, "</A>");

    std::size_t s = 0;
    while (s <= n) {
        const std::size_t lt = line.find('<', s);
        if (lt == npos || !hasUnits(line, lt, 4)) {
            putText(s, n);
            return;
        }
        const char name[3] = {upperAscii(line[lt + 1]), upperAscii(line[lt + 2]), upperAscii(line[lt + 3])};
        const std::size_t gt = line.find('>', lt + 1);
        if (gt == npos) {
            putText(s, n);
            return;
        }
        std::size_t next = gt + 1;
        if (name[0] == 'I' && name[1] == 'M' && name[2] == 'G') {
            putText(s, lt);
            TRPostBodySink::Span kind = TRPostBodySink::Span::DroppedTag;
            if (std::size_t p = findInTag(line, "src='", lt, gt); p != npos) {
                const std::size_t q = findBefore(line, '\'', p + 5, gt);
                if (q != npos) {
                    kind = TRPostBodySink::Span::Picture;
                    sink.span(kind, lt, gt + 1);
                    sink.bigPicture(line.substr(p + 5, q - p - 5));
                }
            } else if (std::size_t p2 = findInTag(line, "src=\"", lt, gt); p2 != npos) {
                const std::size_t q = findBefore(line, '"', p2 + 5, gt);
                if (q != npos) {
                    kind = TRPostBodySink::Span::Picture;
                    sink.span(kind, lt, gt + 1);
                    sink.smallPicture(line.substr(p2 + 5, q - p2 - 5));
                }
            }
            if (kind == TRPostBodySink::Span::DroppedTag) sink.span(kind, lt, gt + 1);
        } else if (name[0] == 'F' && name[1] == 'A' && name[2] == 'C') {
            putText(s, lt);
            if (std::size_t p = findInTag(line, "tiger/", lt, gt); p != npos) {
                // The code is the three characters after "tiger/", wherever they lie, but never past the line.
                const std::size_t from = p + 6;
                std::string_view code = line.substr(from, advanceUnits(line, from, 3) - from);
                code = code.substr(0, code.find('.'));
                bool usable = !code.empty();
                for (char c : code)
                    usable = usable && isNameCharacter(c);
                sink.span(TRPostBodySink::Span::Smiley, lt, gt + 1);
                sink.smiley(usable ? code : std::string_view());
            } else {
                sink.span(TRPostBodySink::Span::DroppedTag, lt, gt + 1);
            }
        } else if (name[0] == 'A') {
            // A closer inside the opening tag itself closes nothing; look only after it.
            std::size_t c = lowerCloser.find(gt + 1);
            if (c == npos) c = upperCloser.find(gt + 1);
            if (c == npos) {
                putText(s, gt + 1);
            } else {
                putText(s, lt);
                sink.span(TRPostBodySink::Span::Link, lt, c + 4);
                const std::string_view text = line.substr(gt + 1, c - gt - 1);
                if (!text.empty()) sink.link(text);
                next = c + 4;
            }
        } else {
            putText(s, gt + 1);
        }
        s = next;
        if (s >= n) return;
    }
}

void parseContent(std::string_view body, TRPostBodySink& sink) {
    // The collapsed body goes into a buffer the thread keeps from body to body (a page parses twenty); taken out
    // while in use, so a sink that parsed another body meanwhile would only get a buffer of its own.
    thread_local std::string kept;
    std::string text = std::move(kept);
    collapseBreaksInto(body, text);
    struct GiveBack {
        std::string& text;
        ~GiveBack() { kept = std::move(text); }
    } giveBack{text};
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t lf = rest.find('\n');
        const std::string_view line = rest.substr(0, lf);
        if (!line.empty()) {
            parseLine(line, sink);
            sink.lineEnd();
        }
        if (lf == npos) break;
        rest.remove_prefix(lf + 1);
    }
}

std::string startPicAddress(std::string_view address) {
    // "x.thumb.jpg" becomes "x". Without the marker find gives npos and the whole address is kept.
    return std::string(address.substr(0, address.find(".thumb.")));
}

bool isOpenableLink(std::string_view text) {
    auto startsWithFolded = [&](std::string_view prefix) {
        if (text.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (upperAscii(text[i]) != upperAscii(prefix[i])) return false;
        return true;
    };
    // The lengths 7 and 8 are those of the prefixes, so at least one character has to follow them.
    return (startsWithFolded("http://") && text.size() > 7) || (startsWithFolded("https://") && text.size() > 8);
}

} // namespace TRPostBody

namespace {
// The kinds of the body's pictures (ZBRichView::putDeferredPicture).
constexpr uint8_t kBigPicture = 2;
constexpr uint8_t kSmallPicture = 3;

// The body's styles at the reader's size, made once for each size: a page lays out hundreds of runs and links.
// Fonts and colours never change once made, and the view keeps its own copy of a style, so every body may share
// them.
struct BodyStyles {
    CGFloat size = 0;
    ZBTextAttributePtr plain, addressLink, textLink;
};
const BodyStyles& bodyStyles() {
    thread_local BodyStyles styles;
    if (!styles.plain || styles.size != CGFloat(gPostFontSize)) {
        styles.size = CGFloat(gPostFontSize);
        const auto style = [](const UIFontPtr& font, const UIColorPtr& color) {
            auto attr = ZBTextAttribute::init();
            attr->setFont(font);
            attr->setColor(color);
            attr->setUnderline(false);
            return attr;
        };
        const auto plain = UIFont::systemFontOfSize(styles.size), bold = UIFont::boldSystemFontOfSize(styles.size);
        styles.plain = style(plain, UIColor::blackColor());
        styles.addressLink = style(bold, UIColor::blueColor());
        styles.textLink = style(bold, UIColor::blackColor());
    }
    return styles;
}

// The picture key of an address, remembered: the same smileys and pictures come back in every post.
const std::string& keyOf(std::string_view url) {
    thread_local std::unordered_map<std::string, std::string> keys;
    if (auto it = keys.find(std::string(url)); it != keys.end()) return it->second;
    if (keys.size() >= 4096) keys.clear();
    const std::string address(url);
    return keys.emplace(address, ZBUtil::hashString(address)).first->second;
}
} // namespace

// The real put calls of the rich view for the pieces the parser finds.
class TRRichView::Layout : public TRPostBodySink {
public:
    explicit Layout(TRRichView& view) : view_(view), styles_(bodyStyles()) {}

    void text(std::string_view run) override { view_.putStringAutoChangeLine(run, styles_.plain, false, 0, ""); }

    void link(std::string_view text) override {
        const bool address = hasUnits(text, 0, 5) && text.substr(0, 4) == "http";
        view_.putStringAutoChangeLine(text, address ? styles_.addressLink : styles_.textLink, address,
                                      address ? kLinkAction : 0, address ? text : std::string_view());
    }

    void bigPicture(std::string_view address) override {
        const CGSize size = CGSizeMake(240, 180);
        if (!gShowPic) {
            view_.putImage("default_nopic_240_180.png", size, false, 0);
            return;
        }
        ++view_.pendingPictures_;
        view_.putDeferredPicture(kBigPicture, address, size, true, kPictureAction, address);
    }

    void smallPicture(std::string_view address) override {
        ++view_.pendingPictures_;
        view_.putDeferredPicture(kSmallPicture, address, CGSizeMake(32, 32), false, 0, std::string_view());
    }

    void smiley(std::string_view name) override {
        // A smiley naming nothing usable keeps its space empty.
        view_.putImage(name.empty() ? std::string() : std::string(name) + ".png", CGSizeMake(20, 20), false, 0);
    }

    void lineEnd() override { view_.putReturn(); }

private:
    TRRichView& view_;
    const BodyStyles& styles_;
};

TRRichView::TRRichView() = default;
TRRichView::TRRichView(const CGRect& frame) : ZBRichView(frame) {}
TRRichView::~TRRichView() = default;

std::shared_ptr<UIImageView> TRRichView::makePictureView(uint8_t kind, std::string_view source) {
    if (kind != kBigPicture && kind != kSmallPicture) return ZBRichView::makePictureView(kind, source);
    // The picture's key is set now (it names the picture); the image manager is asked when it shows.
    const bool big = kind == kBigPicture;
    auto picture = std::make_shared<ZBFadeImageView>(big ? CGRectMake(0, 0, 240, 180) : CGRectMake(0, 0, 32, 32));
    picture->setBackgroundColor(UIColor::clearColor());
    if (big) picture->setImage(ZBCacheManager::sharedInstance().getObjectAs<UIImage>("post_pic_default", 0));
    picture->setContentMode(UIViewContentModeScaleAspectFit);
    picture->setKey(keyOf(source));
    return picture;
}

void TRRichView::pictureShown(uint8_t kind, std::string_view source, const std::shared_ptr<UIImageView>& view) {
    if (kind != kBigPicture && kind != kSmallPicture) return;
    if (pendingPictures_ > 0) --pendingPictures_;
    auto picture = std::dynamic_pointer_cast<ZBFadeImageView>(view);
    if (!picture) return;
    const std::string url(source);
    auto option = ZBImageOption::init();
    option->setKey(picture->key()); // set when the view was made
    option->setUrl(url);
    option->setCompress(true);
    option->setCompressSize(kind == kBigPicture ? CGSizeMake(480, 360) : CGSizeMake(64, 64));
    option->setReleaseAutomatically(true);
    option->setCropType(1);
    option->setDelegate(picture);
    if (auto image = ZBImageManager::sharedInstance()->fetchImage(option)) {
        picture->setContentMode(UIViewContentModeScaleAspectFit);
        picture->setImage(image);
        picture->setLoadFinished(true);
    }
}

void TRRichView::parse(const std::string& line) {
    setSpan_y_manual(10);
    reserveFor(line.size());
    Layout layout(*this);
    TRPostBody::parseLine(line, layout);
}

void TRRichView::parseContentString(const std::string& content) {
    // Every line keeps the same 10-point gap below it.
    setSpan_y_manual(10);
    reserveFor(content.size());
    Layout layout(*this);
    TRPostBody::parseContent(content, layout);
}

void TRRichView::clickedAction(unsigned type, const std::string& title) {
    // Held weakly, so the controller may be gone by the time of the tap; the tap is then only
    // logged.
    auto navigation = gCurrentNaviController.lock();
    if (type == kPictureAction) {
        const std::string start = TRPostBody::startPicAddress(title);
        tarvel::log::info("picture tapped: " + title + " starts the browser at " + start);
        if (!navigation) return;
        auto browser = PostImageController::create();
        // The thread and start address are set before the push, so they are in place when the
        // browser appears.
        browser->setTid(tid_);
        browser->setStartPicAddress(start);
        navigation->pushViewController(browser, true);
    } else if (type == kLinkAction) {
        tarvel::log::info("link tapped: " + title);
        // Only web addresses open; anything else a poster wrote stays text.
        if (!navigation || !TRPostBody::isOpenableLink(title)) return;
        // Its interface file, when there is one, is found by its class name.
        auto viewer = std::make_shared<HtmlViewerController>();
        // Pushed before loadUrl, which returns false as long as the viewer's web view has not been
        // created.
        navigation->pushViewController(viewer, true);
        viewer->loadUrl(title);
    }
}
