#include "Classes/ZBLibrary/Components/view/RichView/ZBRichView.h"

#include "Classes/ZBLibrary/Components/view/RichView/ZBRichViewDelegate.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/TextMeasurer.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/HostHooks.h"
#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UIImageView.h"

#include <cmath>
#include <limits>

namespace {

constexpr CGFloat kDefaultFontSize = 14;
// Where the first row starts when a line break, not content, starts it.
constexpr CGFloat kFirstReturnY = 16;
constexpr CGFloat kHighlightedAlpha = 0.5;

// Whole points, rounded up, as text is measured everywhere; floating-point noise above a whole number does not
// count.
CGFloat ceilPoints(CGFloat v) {
    return v <= 0 ? 0 : std::ceil(v - 1e-6);
}

// Edges belong to a piece: a touch on the border of a link hits it, and a piece touching the area to redraw is
// drawn.
bool containsInclusive(const CGRect& r, CGPoint p) {
    return p.x >= r.minX() && p.x <= r.maxX() && p.y >= r.minY() && p.y <= r.maxY();
}
bool meets(const CGRect& a, const CGRect& b) {
    return a.minX() <= b.maxX() && b.minX() <= a.maxX() && a.minY() <= b.maxY() && b.minY() <= a.maxY();
}

// Code points drawn together with the one before them: combining marks, variation selectors, emoji modifiers and
// tags, and whatever follows a zero-width joiner. Breaking a row before one would separate it from its base.
bool extendsPrevious(char32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF) ||
           (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xFE20 && cp <= 0xFE2F) ||
           cp == 0x200D || cp == 0x3099 || cp == 0x309A || (cp >= 0x1F3FB && cp <= 0x1F3FF) ||
           (cp >= 0xE0020 && cp <= 0xE007F) || (cp >= 0xE0100 && cp <= 0xE01EF);
}
bool isRegionalIndicator(char32_t cp) {
    return cp >= 0x1F1E6 && cp <= 0x1F1FF;
}
// Whether `cp` is drawn with the character before it, given the code point before it and how many regional
// indicators ran up to it. Below U+0300, and from U+2100 up to the flags but for a few marks, nothing joins, so
// Latin and Chinese text never tests the ranges.
bool joinsPrevious(char32_t cp, char32_t previous, int regionalRun) {
    if (previous == 0x200D) return true;
    if (cp < 0x0300) return false;
    if (cp >= 0x2100 && cp < 0x1F1E6)
        return cp < 0xFE00 ? cp == 0x3099 || cp == 0x309A : cp <= 0xFE0F || (cp >= 0xFE20 && cp <= 0xFE2F);
    return extendsPrevious(cp) || (isRegionalIndicator(cp) && regionalRun % 2 == 1);
}

// Where a wrapped run's scan stands: the character being looked at and the pending piece of the current row.
struct WrapScan {
    size_t i = 0;            // the next character starts here...
    char32_t cp = 0;         // ...with this code point (decoded, `length` bytes)
    size_t length = 0;
    char32_t previous = 0;   // the code point before it
    int regionalRun = 0;     // regional indicators up to it (they pair up into flags)
    size_t pendingEnd = 0;   // the pending piece ends here
    CGFloat pendingExact = 0;
    size_t begin = 0;        // Overflow: the character that did not fit, [begin, i), and its width
    CGFloat width = 0;
    char32_t unmeasured = 0; // Unmeasured: the code point to measure before scanning again
};
enum class WrapStop { End, Overflow, Unmeasured };

// Adds characters to the pending piece while they fit: a character (a code point with the marks drawn with it)
// fits while `exact` (the pending width with it) passes the row's room test "currentRowWidth + ceilPoints(exact)
// <= width", which for any exact >= 0 is "exact - 1e-6 <= threshold" with `threshold` worked out for the row.
// Calls nothing and keeps its state in registers (the page table comes as a plain pointer, and only what a
// restart needs is kept); stops at the end, at a character that does not fit, or at a code point this thread has
// not measured yet (then the character is scanned again from its start once it is measured).
[[gnu::noinline]] WrapStop scanRow(const CGFloat* const* pages, std::string_view run, CGFloat threshold,
                                   WrapScan& scan) {
    const auto known = [pages](char32_t cp) {
        return cp < 0x110000 ? pages[cp >> 8][cp & 0xFF] : std::numeric_limits<CGFloat>::quiet_NaN();
    };
    size_t i = scan.i, length = scan.length, pendingEnd = scan.pendingEnd;
    char32_t cp = scan.cp, previous = scan.previous;
    int regionalRun = scan.regionalRun;
    CGFloat pendingExact = scan.pendingExact;
    WrapStop stop = WrapStop::End;
    const size_t n = run.size();
    while (i < n) {
        const size_t begin = i;
        CGFloat width = known(cp);
        if (width != width) {
            stop = WrapStop::Unmeasured;
            scan.unmeasured = cp;
            break;
        }
        // Regional indicators are the only characters whose start depends on what ran before; keep that count
        // for a restart.
        if (cp >= 0x1F1E6 && isRegionalIndicator(cp)) {
            scan.regionalRun = regionalRun;
            ++regionalRun;
        } else {
            regionalRun = 0;
        }
        previous = cp;
        i += length;
        while (i < n) {
            cp = tarvel::text::decodeUtf8(run, i, &length);
            if (!joinsPrevious(cp, previous, regionalRun)) break;
            const CGFloat w = known(cp);
            if (w != w) {
                stop = WrapStop::Unmeasured;
                break;
            }
            width += w;
            regionalRun = cp >= 0x1F1E6 && isRegionalIndicator(cp) ? regionalRun + 1 : 0;
            previous = cp;
            i += length;
        }
        if (stop == WrapStop::Unmeasured) {
            scan.unmeasured = cp;
            i = begin;
            cp = tarvel::text::decodeUtf8(run, i, &length);
            regionalRun = cp >= 0x1F1E6 && isRegionalIndicator(cp) ? scan.regionalRun : 0;
            break;
        }
        const CGFloat exact = pendingExact + width;
        if (exact - 1e-6 > threshold) {
            scan.begin = begin;
            scan.width = width;
            stop = WrapStop::Overflow;
            break;
        }
        pendingEnd = i;
        pendingExact = exact;
    }
    scan.i = i;
    scan.cp = cp;
    scan.length = length;
    scan.previous = previous;
    scan.regionalRun = regionalRun;
    scan.pendingEnd = pendingEnd;
    scan.pendingExact = pendingExact;
    return stop;
}

// Dumps and the UI driver read a rich view by its text: the text pieces in reading order, joined as they stand.
void describeToHosts() {
    static const bool registered = [] {
        tarvel::host::addViewDescriber([](const UIView& view, tarvel::host::ViewFacts& facts) {
            auto* rich = dynamic_cast<const ZBRichView*>(&view);
            if (!rich) return false;
            facts.text = rich->joinedText();
            facts.hasText = !facts.text.empty();
            return true;
        });
        return true;
    }();
    (void)registered;
}

} // namespace

// The object forms of the layout, made when first asked for.
struct ZBRichView::Objects {
    std::vector<ZBRichViewRowPtr> rows;
    std::vector<ZBRichViewElementPtr> elements; // by piece; nil until asked for
    std::vector<std::vector<ZBRichViewElementPtr>> groups;
    std::vector<ZBTextAttributePtr> styles; // by style; nil until asked for
};

ZBRichView::ZBRichView() {
    describeToHosts();
}

ZBRichView::ZBRichView(const CGRect& frame) : UIView(frame) {
    describeToHosts();
    setBackgroundColor(UIColor::clearColor());
    setUp();
}

ZBRichView::~ZBRichView() {
    detachObjects();
}

void ZBRichView::registerNibClass() {
    if (!NibLoader::isClassRegistered("ZBRichView")) NibLoader::registerViewClass<ZBRichView>("ZBRichView");
}

void ZBRichView::detachObjects() {
    if (!objects_) return;
    // Objects still held elsewhere keep what they showed; rows first, while their elements still read the view.
    for (auto& row : objects_->rows)
        row->detach();
    for (auto& element : objects_->elements)
        if (element) element->detach();
    objects_.reset();
}

void ZBRichView::clearLayout() {
    detachObjects();
    text_.clear();
    pieces_.clear();
    rows_.clear();
    pictureViews_.clear();
    clearStyles();
    groupCount_ = 0;
    unshownPictures_ = 0;
    highlighted_ = -1;
}

void ZBRichView::setUp() {
    clearLayout();
    currentRowWidth_ = 0;
    width_ = frame().size.width;
    setUserInteractionEnabled(true);
    spanYAuto_ = spanYManual_ = spanYFirst_ = 0;
    setWantsShownPartPass(false);
}

void ZBRichView::awakeFromNib() {
    UIView::awakeFromNib();
    setUp();
}

void ZBRichView::clearStyles() {
    for (Style& s : inlineStyles_)
        s = Style();
    moreStyles_.clear();
    styleCount_ = 0;
}

void ZBRichView::reserveFor(size_t bytes) {
    // About one row (and one piece) per 40 bytes of body text: a 280-point row holds some 17 Chinese characters
    // or 40 Latin ones, and every line break or picture adds one.
    text_.reserve(text_.size() + bytes + 64);
    const size_t rows = bytes / 40 + 8;
    rows_.reserve(rows_.size() + rows);
    pieces_.reserve(pieces_.size() + rows + rows / 2);
}

// ---------------------------------------------------------------- layout

void ZBRichView::appendRow(CGFloat baseY) {
    if (rows_.capacity() == 0) rows_.reserve(8); // one allocation for a short text, not four
    Row row;
    row.baseY = baseY;
    row.first = static_cast<uint32_t>(pieces_.size());
    rows_.push_back(row);
}

uint32_t ZBRichView::rowFor(CGFloat width) {
    if (rows_.empty()) {
        appendRow(spanYFirst_);
    } else if (currentRowWidth_ + width > width_) {
        currentRowWidth_ = 0;
        const Row& current = rows_.back();
        appendRow(current.baseY + current.maxHeight + spanYAuto_);
    }
    return static_cast<uint32_t>(rows_.size() - 1);
}

ZBRichViewRowPtr ZBRichView::countCurrentRow(CGFloat width) {
    const uint32_t row = rowFor(width);
    return contentObjects()[row];
}

uint32_t ZBRichView::appendText(std::string_view text) {
    const auto at = static_cast<uint32_t>(text_.size());
    text_.append(text);
    return at;
}

uint32_t ZBRichView::styleIndex(const ZBTextAttribute& attr) {
    // Each piece keeps the style it was put with, not the caller's attribute (which may change afterwards);
    // pieces put with the same style share it.
    for (uint32_t i = styleCount_; i-- > 0;) {
        const Style& s = style(i);
        if (s.font == attr.font() && s.color == attr.color() && s.underline == attr.underline()) return i;
    }
    Style added{attr.font(), attr.color(), attr.underline()};
    if (styleCount_ < kInlineStyles)
        inlineStyles_[styleCount_] = std::move(added);
    else
        moreStyles_.push_back(std::move(added));
    return styleCount_++;
}

void ZBRichView::placeRow(Row& row) {
    for (uint32_t i = row.first; i < row.first + row.count; ++i) {
        Piece& piece = pieces_[i];
        piece.frame.origin.y = row.baseY + row.maxHeight - piece.frame.size.height;
        if (UIImageView* view = viewOfPiece(piece)) view->setFrame(piece.frame);
    }
}

uint32_t ZBRichView::placePiece(Piece piece, CGSize size) {
    Row& row = rows_[rowFor(size.width)];
    piece.frame = CGRectMake(currentRowWidth_, 0, size.width, size.height);
    const auto index = static_cast<uint32_t>(pieces_.size());
    if (pieces_.capacity() == 0) pieces_.reserve(8);
    pieces_.push_back(std::move(piece));
    ++row.count;
    // Rows below were not laid out yet, so only this row's pieces move down when this one is the tallest.
    if (size.height <= row.maxHeight) {
        Piece& placed = pieces_.back();
        placed.frame.origin.y = row.baseY + row.maxHeight - size.height;
        if (UIImageView* view = viewOfPiece(placed)) view->setFrame(placed.frame);
    } else {
        row.maxHeight = size.height;
        placeRow(row);
    }
    currentRowWidth_ += size.width;
    return index;
}

ZBRichViewElementPtr ZBRichView::putString(const std::string& str, const ZBTextAttributePtr& attr, bool interactivable,
                                           unsigned actiontype, const std::string& actionStr) {
    const ZBTextAttributePtr style = attr ? attr : ZBTextAttribute::init();
    if (!style->font())
        style->setFont(interactivable ? UIFont::boldSystemFontOfSize(kDefaultFontSize)
                                      : UIFont::systemFontOfSize(kDefaultFontSize));
    Piece piece;
    piece.textBegin = appendText(str);
    piece.textLength = static_cast<uint32_t>(str.size());
    piece.actionBegin = appendText(actionStr);
    piece.actionLength = static_cast<uint32_t>(actionStr.size());
    piece.style = styleIndex(*style);
    piece.interactive = interactivable;
    piece.actionType = actiontype;
    return elementAt(placePiece(std::move(piece), sizeWithFont(str, style->font())));
}

void ZBRichView::putStringAutoChangeLine(std::string_view str, const ZBTextAttributePtr& attr, bool interactivable,
                                         unsigned actiontype, std::string_view actionStr) {
    if (str.empty()) return;
    // The caller's attribute itself, not a copy of the pointer (whose count would change twice per run).
    ZBTextAttributePtr own;
    ZBTextAttribute* const style = attr ? attr.get() : (own = ZBTextAttribute::init()).get();
    if (!style->font()) style->setFont(UIFont::systemFontOfSize(kDefaultFontSize));
    tarvel::ThreadAdvances& advances = tarvel::ThreadAdvances::of(*style->font());
    const CGFloat lineHeight = ceilPoints(advances.lineHeight());

    // Every piece of the run shares its style and action; its texts are slices of the run, stored once.
    Piece shared;
    shared.style = styleIndex(*style);
    shared.interactive = interactivable;
    shared.actionType = actiontype;
    shared.actionBegin = appendText(actionStr);
    shared.actionLength = static_cast<uint32_t>(actionStr.size());
    const uint32_t base = appendText(str);
    const std::string_view run(text_.data() + base, str.size());
    const auto firstPiece = static_cast<uint32_t>(pieces_.size());

    // Each piece is placed with the same whole-point width the wrap decision used, so a piece that was judged to
    // fit is never pushed to a row of its own or cut at the right edge. Characters are whole: a surrogate pair,
    // a UTF-8 sequence or a base with its combining marks never ends up split over two pieces.
    // (The loop's own state stays out of the lambdas: kept in registers, not in memory behind a reference.)
    const auto flush = [&](size_t pendingBegin, size_t pendingEnd, CGFloat pendingExact) {
        Piece piece = shared;
        piece.textBegin = base + static_cast<uint32_t>(pendingBegin);
        piece.textLength = static_cast<uint32_t>(pendingEnd - pendingBegin);
        const CGSize size = pendingEnd == pendingBegin ? CGSizeZero : CGSizeMake(ceilPoints(pendingExact), lineHeight);
        placePiece(std::move(piece), size);
    };
    // The test "currentRowWidth_ + ceilPoints(exact) > width_" for the current row, worked out once per row: with
    // k the least whole number for which currentRowWidth_ + k > width_ (as the machine adds), an exact >= 0
    // overflows exactly when exact - 1e-6 > k - 1 (a row already too full has k <= 0: everything overflows it).
    CGFloat threshold = 0;
    const auto measureRow = [&] {
        const CGFloat room = width_ - currentRowWidth_;
        if (!std::isfinite(room)) { // no width (nothing ever overflows) or no room at all
            threshold = room < 0 ? -std::numeric_limits<CGFloat>::infinity() : std::numeric_limits<CGFloat>::infinity();
            return;
        }
        CGFloat k = std::floor(room);
        for (int step = 0; step < 4 && currentRowWidth_ + (k - 1) > width_; ++step)
            --k;
        for (int step = 0; step < 4 && !(currentRowWidth_ + k > width_); ++step)
            ++k;
        threshold = k - 1;
    };
    measureRow();

    // One pass: each character is decoded, joined with the marks drawn with it, measured and placed.
    size_t pendingBegin = 0;
    WrapScan scan;
    scan.cp = tarvel::text::decodeUtf8(run, 0, &scan.length);
    for (;;) {
        const WrapStop stop = scanRow(advances.pages(), run, threshold, scan);
        if (stop == WrapStop::End) break;
        if (stop == WrapStop::Unmeasured) {
            advances.measure(scan.unmeasured);
            continue;
        }
        flush(pendingBegin, scan.pendingEnd, scan.pendingExact);
        rowFor(ceilPoints(scan.width));
        measureRow();
        pendingBegin = scan.begin;
        scan.pendingEnd = scan.i;
        scan.pendingExact = scan.width;
    }
    const size_t pendingEnd = scan.pendingEnd;
    const CGFloat pendingExact = scan.pendingExact;
    if (pendingEnd > pendingBegin) flush(pendingBegin, pendingEnd, pendingExact);
    const auto placed = static_cast<uint32_t>(pieces_.size()) - firstPiece;
    if (placed >= 2) {
        const uint32_t group = ++groupCount_;
        for (uint32_t k = firstPiece; k < firstPiece + placed; ++k)
            pieces_[k].group = group;
    }
}

void ZBRichView::putImageView(const std::shared_ptr<UIImageView>& imageView, CGSize size, bool interactivable,
                              unsigned actiontype, const std::string& actionString) {
    // A missing view still takes its place, so the content after it lands where it would have.
    Piece piece;
    const auto view = imageView ? imageView : std::make_shared<UIImageView>();
    setViewOfPiece(piece, view);
    piece.picture = true;
    piece.pictureKind = kGivenView;
    piece.shown = true;
    piece.style = kNoStyle;
    piece.interactive = interactivable;
    piece.actionType = actiontype;
    piece.actionBegin = appendText(actionString);
    piece.actionLength = static_cast<uint32_t>(actionString.size());
    view->setClearsContextBeforeDrawing(false);
    placePiece(std::move(piece), size);
    addSubview(view);
}

void ZBRichView::putDeferredPicture(uint8_t kind, std::string_view source, CGSize size, bool interactivable,
                                    unsigned actiontype, std::string_view actionStr) {
    Piece piece;
    piece.picture = true;
    piece.pictureKind = kind;
    piece.style = kNoStyle;
    piece.textBegin = appendText(source);
    piece.textLength = static_cast<uint32_t>(source.size());
    piece.interactive = interactivable;
    piece.actionType = actiontype;
    piece.actionBegin = appendText(actionStr);
    piece.actionLength = static_cast<uint32_t>(actionStr.size());
    placePiece(std::move(piece), size);
    if (++unshownPictures_ == 1) updateShownPartPass();
    // Content put into a view already on screen shows at once, as it did when every view was made right away.
    if (superviewPointer())
        if (const CGRect shown = shownRect(); !shown.isEmpty()) layoutShownPart(shown);
}

void ZBRichView::putImage(const std::string& imageName, CGSize size, bool interactivable, unsigned actiontype) {
    putDeferredPicture(kBundlePicture, imageName, size, interactivable, actiontype, std::string_view());
}

std::shared_ptr<UIImageView> ZBRichView::makePictureView(uint8_t kind, std::string_view source) {
    auto view = std::make_shared<UIImageView>();
    if (kind == kBundlePicture) view->setImage(UIImage::imageNamed(std::string(source)));
    return view;
}

void ZBRichView::setViewOfPiece(Piece& piece, std::shared_ptr<UIImageView> view) {
    if (piece.viewSlot) {
        pictureViews_[piece.viewSlot - 1] = std::move(view);
    } else if (view) {
        pictureViews_.push_back(std::move(view));
        piece.viewSlot = static_cast<uint32_t>(pictureViews_.size());
    }
}

std::shared_ptr<UIImageView> ZBRichView::viewOf(uint32_t index) {
    if (index >= pieces_.size() || !pieces_[index].picture) return nullptr;
    if (const uint32_t slot = pieces_[index].viewSlot) return pictureViews_[slot - 1];
    auto view = makePictureView(pieces_[index].pictureKind, textOf(pieces_[index]));
    if (!view) view = std::make_shared<UIImageView>();
    Piece& piece = pieces_[index];
    setViewOfPiece(piece, view);
    view->setFrame(piece.frame);
    view->setClearsContextBeforeDrawing(false);
    if (piece.highlighted) view->setAlpha(kHighlightedAlpha);
    addSubview(view);
    return view;
}

void ZBRichView::showPicturesIn(const CGRect& shown) {
    if (unshownPictures_ == 0) return;
    for (const Row& row : rows_) {
        if (row.baseY + row.maxHeight < shown.minY()) continue;
        if (row.baseY > shown.maxY()) break;
        for (uint32_t i = row.first; i < row.first + row.count; ++i) {
            if (!pieces_[i].picture || pieces_[i].shown) continue;
            const auto view = viewOf(i);
            pieces_[i].shown = true;
            --unshownPictures_;
            pictureShown(pieces_[i].pictureKind, textOf(pieces_[i]), view);
        }
    }
}

void ZBRichView::updateShownPartPass() {
    setWantsShownPartPass(unshownPictures_ > 0);
}

void ZBRichView::didMoveToWindow() {
    UIView::didMoveToWindow();
    // What shows at once is made at once: a dump or a frame right after sees it without waiting for a pass.
    if (wantsShownPartPass())
        if (const CGRect shown = shownRect(); !shown.isEmpty()) layoutShownPart(shown);
}

void ZBRichView::layoutShownPart(const CGRect& shown) {
    showPicturesIn(shown);
    updateShownPartPass();
}

void ZBRichView::putReturn() {
    const CGFloat baseY = rows_.empty() ? kFirstReturnY : rows_.back().baseY + rows_.back().maxHeight + spanYManual_;
    appendRow(baseY);
    currentRowWidth_ = 0;
}

void ZBRichView::resizeHeight() {
    if (rows_.empty()) return;
    CGRect f = frame();
    f.size.height = rows_.back().baseY + rows_.back().maxHeight;
    setFrame(f);
}

void ZBRichView::parseContentString(const std::string&) {}

std::string ZBRichView::joinedText() const {
    std::string text;
    for (const Piece& piece : pieces_)
        if (!piece.picture) text.append(textOf(piece));
    return text;
}

// ---------------------------------------------------------------- objects

ZBRichView::Objects& ZBRichView::objects() const {
    if (!objects_) objects_ = std::make_unique<Objects>();
    return *objects_;
}

const std::vector<ZBRichViewRowPtr>& ZBRichView::contentObjects() const {
    auto& rows = objects().rows;
    auto* self = const_cast<ZBRichView*>(this);
    while (rows.size() < rows_.size())
        rows.push_back(ZBRichViewRowPtr(new ZBRichViewRow(self, static_cast<uint32_t>(rows.size()))));
    return rows;
}

ZBRichViewElementPtr ZBRichView::elementAt(uint32_t index) const {
    auto& elements = objects().elements;
    if (elements.size() < pieces_.size()) elements.resize(pieces_.size());
    auto& element = elements[index];
    if (!element) element = ZBRichViewElementPtr(new ZBRichViewElement(const_cast<ZBRichView*>(this), index));
    return element;
}

const std::vector<std::vector<ZBRichViewElementPtr>>& ZBRichView::connectedObjects() const {
    auto& groups = objects().groups;
    if (groups.size() != groupCount_) {
        groups.assign(groupCount_, {});
        for (uint32_t i = 0; i < pieces_.size(); ++i)
            if (pieces_[i].group) groups[pieces_[i].group - 1].push_back(elementAt(i));
    }
    return groups;
}

const ZBTextAttributePtr& ZBRichView::styleObject(uint32_t index) const {
    auto& styles = objects().styles;
    if (styles.size() < styleCount_) styles.resize(styleCount_);
    auto& object = styles[index];
    if (!object) {
        object = ZBTextAttribute::init();
        object->setFont(style(index).font);
        object->setColor(style(index).color);
        object->setUnderline(style(index).underline);
    }
    return object;
}

ZBRichViewRowPtr ZBRichView::currentRow() const {
    return rows_.empty() ? nullptr : contentObjects().back();
}

ZBRichViewElementPtr ZBRichView::highlightedElement() const {
    return highlighted_ < 0 ? nullptr : elementAt(static_cast<uint32_t>(highlighted_));
}

int ZBRichView::connectedIndex(const ZBRichViewElement* element) const {
    if (!element || element->owner_ != this || element->index_ >= pieces_.size()) return -1;
    return static_cast<int>(pieces_[element->index_].group) - 1;
}

ZBRichView::Piece ZBRichView::pieceFrom(const ZBRichViewElement& element) {
    Piece piece;
    piece.frame = element.frame();
    if (const std::string* text = element.text()) {
        piece.textBegin = appendText(*text);
        piece.textLength = static_cast<uint32_t>(text->size());
        piece.style = styleIndex(*element.textAttr());
    } else {
        piece.picture = true;
        piece.pictureKind = kGivenView;
        piece.shown = true;
        piece.style = kNoStyle;
        setViewOfPiece(piece, element.imageView());
    }
    piece.interactive = element.interativable();
    piece.highlighted = element.highlighted();
    piece.actionType = element.actionType();
    piece.actionBegin = appendText(element.actionStr());
    piece.actionLength = static_cast<uint32_t>(element.actionStr().size());
    return piece;
}

void ZBRichView::addToRow(uint32_t rowIndex, const ZBRichViewElement& element) {
    // Only the current row can take more: the rows below it would otherwise have to move.
    if (rowIndex + 1 != rows_.size()) return;
    Piece piece = pieceFrom(element);
    pieces_.push_back(std::move(piece));
    Row& row = rows_.back();
    ++row.count;
    const CGFloat h = pieces_.back().frame.size.height;
    if (h > row.maxHeight) row.maxHeight = h;
    placeRow(row);
}

void ZBRichView::setContentObjects(std::vector<ZBRichViewRowPtr> rows) {
    clearLayout();
    for (const auto& row : rows) {
        if (!row) continue;
        appendRow(row->baseY());
        rows_.back().maxHeight = row->maxHeight();
        for (const auto& element : row->rowContent()) {
            if (!element) continue;
            pieces_.push_back(pieceFrom(*element));
            ++rows_.back().count;
        }
    }
    updateShownPartPass();
    setNeedsDisplay();
}

// ---------------------------------------------------------------- drawing

void ZBRichView::drawRect(const CGRect& rect) {
    UIView::drawRect(rect);
    CGContextRef ctx = UIGraphicsGetCurrentContext();
    CGContextSaveGState(ctx);
    for (const Row& row : rows_) {
        // A piece lies within its row's height: rows outside the area to redraw hold nothing to draw.
        if (row.baseY + row.maxHeight < rect.minY() || row.baseY > rect.maxY()) continue;
        for (uint32_t i = row.first; i < row.first + row.count; ++i) {
            const Piece& piece = pieces_[i];
            const CGRect& f = piece.frame;
            if (!meets(f, rect)) continue;
            const CGFloat alpha = piece.highlighted ? kHighlightedAlpha : 1.0;
            if (!piece.picture) {
                CGContextSetAlpha(ctx, alpha);
                const Style& s = style(piece.style);
                const UIColorPtr& color = s.color ? s.color : UIColor::blackColor();
                CGContextSetFillColorWithColor(ctx, color);
                drawLineAtPoint(textOf(piece), f.origin, s.font);
                if (s.underline && s.font) {
                    CGContextSetStrokeColorWithColor(ctx, color);
                    const CGFloat y = f.origin.y + f.size.height + s.font->descender();
                    CGContextBeginPath(ctx);
                    CGContextMoveToPoint(ctx, f.origin.x, y);
                    CGContextAddLineToPoint(ctx, f.origin.x + f.size.width, y);
                    CGContextDrawPath(ctx, kCGPathFillStroke);
                }
            } else if (UIImageView* view = viewOfPiece(piece)) {
                // Picture views draw themselves; they only take the highlight.
                view->setAlpha(alpha);
                if (!view->isAnimating()) view->startAnimating();
            }
        }
    }
    CGContextRestoreGState(ctx);
}

// ---------------------------------------------------------------- touches

int ZBRichView::interactivePieceAt(CGPoint point) const {
    for (uint32_t i = 0; i < pieces_.size(); ++i)
        if (pieces_[i].interactive && containsInclusive(pieces_[i].frame, point)) return static_cast<int>(i);
    return -1;
}

// A link group's pieces lie next to each other in the list: the run around the piece with its group number.
void ZBRichView::setGroupHighlighted(uint32_t index, bool highlighted) {
    const uint32_t group = pieces_[index].group;
    if (!group) return;
    for (uint32_t i = index; i < pieces_.size() && pieces_[i].group == group; ++i)
        pieces_[i].highlighted = highlighted;
    for (uint32_t i = index; i-- > 0 && pieces_[i].group == group;)
        pieces_[i].highlighted = highlighted;
}

bool ZBRichView::groupContains(uint32_t index, CGPoint point) const {
    const uint32_t group = pieces_[index].group;
    if (!group) return false;
    for (uint32_t i = index; i < pieces_.size() && pieces_[i].group == group; ++i)
        if (containsInclusive(pieces_[i].frame, point)) return true;
    for (uint32_t i = index; i-- > 0 && pieces_[i].group == group;)
        if (containsInclusive(pieces_[i].frame, point)) return true;
    return false;
}

namespace {
bool locationOf(const UITouchSet& touches, const UIView* view, CGPoint& point) {
    const auto touch = touches.lastObject();
    if (!touch) return false;
    point = touch->locationInView(view);
    return true;
}
} // namespace

void ZBRichView::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    CGPoint point{};
    const int index = locationOf(touches, this, point) ? interactivePieceAt(point) : -1;
    if (index < 0) {
        UIView::touchesBegan(touches, event);
        setNeedsDisplay();
        return;
    }
    pieces_[index].highlighted = true;
    highlighted_ = index;
    setGroupHighlighted(static_cast<uint32_t>(index), true);
    setNeedsDisplay();
}

void ZBRichView::touchesMoved(const UITouchSet& touches, UIEvent* event) {
    CGPoint point{};
    if (highlighted_ >= 0 && locationOf(touches, this, point)) {
        const auto index = static_cast<uint32_t>(highlighted_);
        const bool inGroup = groupContains(index, point);
        setGroupHighlighted(index, inGroup);
        pieces_[index].highlighted = inGroup || containsInclusive(pieces_[index].frame, point);
    }
    UIView::touchesMoved(touches, event);
    setNeedsDisplay();
}

void ZBRichView::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    if (highlighted_ < 0) {
        UIView::touchesEnded(touches, event);
        setNeedsDisplay();
        return;
    }
    const auto index = static_cast<uint32_t>(highlighted_);
    pieces_[index].highlighted = false;
    setGroupHighlighted(index, false);
    setNeedsDisplay();
    CGPoint point{};
    // Forget the piece first: the click may open a screen that tears this view down or touches it again.
    highlighted_ = -1;
    if (locationOf(touches, this, point) && containsInclusive(pieces_[index].frame, point)) {
        const unsigned type = pieces_[index].actionType;
        clickedAction(type, std::string(actionOf(pieces_[index])));
    } else {
        UIView::touchesEnded(touches, event);
    }
    setNeedsDisplay();
}

void ZBRichView::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    if (highlighted_ >= 0) {
        const auto index = static_cast<uint32_t>(highlighted_);
        pieces_[index].highlighted = false;
        setGroupHighlighted(index, false);
        setNeedsDisplay();
        highlighted_ = -1;
    }
    // Passed on either way: when no piece took the touch its begin went up the chain, and whoever got it (a
    // table row showing its selection) must hear that it is over.
    UIView::touchesCancelled(touches, event);
}

void ZBRichView::clickedAction(unsigned type, const std::string& title) {
    if (auto delegate = clickedDelegate()) delegate->elementClickedWithType(type, title);
}
