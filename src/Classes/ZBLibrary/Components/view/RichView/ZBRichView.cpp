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

// One code point at s[i] and its length in bytes; an invalid byte is one U+FFFD (as it is drawn).
char32_t decodeAt(std::string_view s, size_t i, size_t& length) {
    length = tarvel::text::utf8SequenceLength(s, i);
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (length == 1) return b0 < 0x80 ? char32_t(b0) : char32_t(0xFFFD);
    char32_t cp = b0 & (0x7F >> length);
    for (size_t k = 1; k < length; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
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

// The characters of a text as the reader sees them, each with its exact width in the font.
struct Character {
    size_t begin = 0, end = 0;
    CGFloat width = 0;
};

// The buffers one wrapped run is measured in, kept from run to run: a post puts hundreds of runs.
struct RunBuffers {
    std::vector<char32_t> codePoints;
    std::vector<uint32_t> starts;
    std::vector<CGFloat> advances;
    std::vector<Character> characters;
};

// Takes the thread's buffers for one run and gives them back after it (a nested run, were there one, would
// simply get buffers of its own).
class BorrowedBuffers {
public:
    BorrowedBuffers() : buffers_(std::move(kept())) {}
    ~BorrowedBuffers() { kept() = std::move(buffers_); }
    BorrowedBuffers(const BorrowedBuffers&) = delete;
    BorrowedBuffers& operator=(const BorrowedBuffers&) = delete;
    RunBuffers& operator*() { return buffers_; }

private:
    static RunBuffers& kept() {
        thread_local RunBuffers buffers;
        return buffers;
    }
    RunBuffers buffers_;
};

// The characters of `s` into `b.characters`, measured by `measurer` in one call.
void charactersOf(std::string_view s, const UIFont& font, tarvel::TextMeasurer& measurer, RunBuffers& b) {
    b.codePoints.clear();
    b.starts.clear();
    b.characters.clear();
    for (size_t i = 0; i < s.size();) {
        size_t length = 0;
        b.codePoints.push_back(decodeAt(s, i, length));
        b.starts.push_back(static_cast<uint32_t>(i));
        i += length;
    }
    b.starts.push_back(static_cast<uint32_t>(s.size()));
    b.advances.resize(b.codePoints.size());
    measurer.advances(font, b.codePoints.data(), b.codePoints.size(), b.advances.data());
    char32_t previous = 0;
    int regionalRun = 0; // regional indicators pair up into flags
    for (size_t k = 0; k < b.codePoints.size(); ++k) {
        const size_t i = b.starts[k], end = b.starts[k + 1];
        const char32_t cp = b.codePoints[k];
        const CGFloat w = b.advances[k];
        // Below U+0300 nothing joins the character before it, so most text never tests the ranges.
        const bool joins =
            !b.characters.empty() &&
            (previous == 0x200D ||
             (cp >= 0x0300 && (extendsPrevious(cp) || (isRegionalIndicator(cp) && regionalRun % 2 == 1))));
        if (joins) {
            b.characters.back().end = end;
            b.characters.back().width += w;
        } else {
            b.characters.push_back({i, end, w});
        }
        regionalRun = cp >= 0x1F1E6 && isRegionalIndicator(cp) ? regionalRun + 1 : 0;
        previous = cp;
    }
}

// Dumps and the UI driver read a rich view by its text: the text pieces in reading order, joined as they stand.
void describeToHosts() {
    static const bool registered = [] {
        tarvel::host::addViewDescriber([](const UIView& view, tarvel::host::ViewFacts& facts) {
            auto* rich = dynamic_cast<const ZBRichView*>(&view);
            if (!rich) return false;
            std::string text;
            for (const auto& row : rich->contentObjects())
                for (const auto& element : row->rowContent())
                    if (const std::string* piece = element->text()) text += *piece;
            facts.text = std::move(text);
            facts.hasText = !facts.text.empty();
            return true;
        });
        return true;
    }();
    (void)registered;
}

} // namespace

ZBRichView::ZBRichView() {
    describeToHosts();
    contentObjects_.reserve(10);
    connectedObjects_.reserve(5);
}

ZBRichView::ZBRichView(const CGRect& frame) : UIView(frame) {
    describeToHosts();
    contentObjects_.reserve(10);
    connectedObjects_.reserve(5);
    setBackgroundColor(UIColor::clearColor());
    setUp();
}

ZBRichView::~ZBRichView() = default;

void ZBRichView::registerNibClass() {
    if (!NibLoader::isClassRegistered("ZBRichView")) NibLoader::registerViewClass<ZBRichView>("ZBRichView");
}

void ZBRichView::setUp() {
    contentObjects_.clear();
    connectedObjects_.clear();
    lastStyle_.reset();
    currentRow_.reset();
    currentRowWidth_ = 0;
    highlightedElement_.reset();
    width_ = frame().size.width;
    setUserInteractionEnabled(true);
    spanYAuto_ = spanYManual_ = spanYFirst_ = 0;
}

void ZBRichView::awakeFromNib() {
    UIView::awakeFromNib();
    setUp();
}

// ---------------------------------------------------------------- layout

ZBRichViewRowPtr ZBRichView::appendRow(CGFloat baseY) {
    auto row = ZBRichViewRow::init();
    row->setBaseY(baseY);
    contentObjects_.push_back(row);
    return row;
}

ZBRichViewRowPtr ZBRichView::countCurrentRow(CGFloat width) {
    auto current = currentRow_.lock();
    if (!current) return appendRow(spanYFirst_);
    if (currentRowWidth_ + width > width_) {
        currentRowWidth_ = 0;
        return appendRow(current->baseY() + current->maxHeight() + spanYAuto_);
    }
    return current;
}

ZBRichViewElementPtr ZBRichView::placeString(std::string str, CGSize size, const ZBTextAttributePtr& attr,
                                             bool interactivable, unsigned actiontype, const std::string& actionStr) {
    auto row = countCurrentRow(size.width);
    currentRow_ = row;
    auto element =
        ZBRichViewElement::initWithFrame(CGRectMake(currentRowWidth_, 0, size.width, size.height), std::move(str));
    // Each piece keeps the style it was put with, not the caller's attribute (which may change afterwards);
    // pieces put with the same style share one copy.
    if (!lastStyle_ || lastStyle_->color() != attr->color() || lastStyle_->font() != attr->font() ||
        lastStyle_->underline() != attr->underline()) {
        lastStyle_ = ZBTextAttribute::init();
        lastStyle_->setColor(attr->color());
        lastStyle_->setFont(attr->font());
        lastStyle_->setUnderline(attr->underline());
    }
    element->setTextAttr(lastStyle_);
    element->setInterativable(interactivable);
    element->setActionType(actiontype);
    element->setActionStr(actionStr);
    row->addElement(element);
    currentRowWidth_ += size.width;
    return element;
}

ZBRichViewElementPtr ZBRichView::putString(const std::string& str, const ZBTextAttributePtr& attr, bool interactivable,
                                           unsigned actiontype, const std::string& actionStr) {
    const ZBTextAttributePtr style = attr ? attr : ZBTextAttribute::init();
    if (!style->font())
        style->setFont(interactivable ? UIFont::boldSystemFontOfSize(kDefaultFontSize)
                                      : UIFont::systemFontOfSize(kDefaultFontSize));
    return placeString(str, sizeWithFont(str, style->font()), style, interactivable, actiontype, actionStr);
}

void ZBRichView::putStringAutoChangeLine(std::string_view str, const ZBTextAttributePtr& attr, bool interactivable,
                                         unsigned actiontype, const std::string& actionStr) {
    if (str.empty()) return;
    const ZBTextAttributePtr style = attr ? attr : ZBTextAttribute::init();
    if (!style->font()) style->setFont(UIFont::systemFontOfSize(kDefaultFontSize));
    const UIFontPtr& font = style->font();
    tarvel::TextMeasurer& measurer = tarvel::TextMeasurer::current();
    const CGFloat lineHeight = ceilPoints(measurer.metrics(*font).lineHeight);

    // Each piece is placed with the same whole-point width the wrap decision used, so a piece that was judged to
    // fit is never pushed to a row of its own or cut at the right edge. Characters are whole: a surrogate pair,
    // a UTF-8 sequence or a base with its combining marks never ends up split over two pieces.
    std::vector<ZBRichViewElementPtr> pieces;
    size_t pendingBegin = 0, pendingEnd = 0;
    CGFloat pendingExact = 0;
    const auto flush = [&] {
        const CGSize size = pendingEnd == pendingBegin ? CGSizeZero : CGSizeMake(ceilPoints(pendingExact), lineHeight);
        pieces.push_back(placeString(std::string(str.substr(pendingBegin, pendingEnd - pendingBegin)), size, style,
                                     interactivable, actiontype, actionStr));
    };
    BorrowedBuffers buffers;
    charactersOf(str, *font, measurer, *buffers);
    for (const Character& c : (*buffers).characters) {
        if (currentRowWidth_ + ceilPoints(pendingExact + c.width) > width_) {
            flush();
            currentRow_ = countCurrentRow(ceilPoints(c.width));
            pendingBegin = c.begin;
            pendingEnd = c.end;
            pendingExact = c.width;
        } else {
            pendingEnd = c.end;
            pendingExact += c.width;
        }
    }
    if (pendingEnd > pendingBegin) flush();
    if (pieces.size() >= 2) connectedObjects_.push_back(std::move(pieces));
}

void ZBRichView::putImageView(const std::shared_ptr<UIImageView>& imageView, CGSize size, bool interactivable,
                              unsigned actiontype, const std::string& actionString) {
    // A missing view still takes its place, so the content after it lands where it would have.
    const auto view = imageView ? imageView : std::make_shared<UIImageView>();
    auto row = countCurrentRow(size.width);
    currentRow_ = row;
    auto element = ZBRichViewElement::initWithFrame(CGRectMake(currentRowWidth_, 0, size.width, size.height), view);
    element->setInterativable(interactivable);
    element->setActionType(actiontype);
    element->setActionStr(actionString);
    view->setFrame(CGRectMake(currentRowWidth_, row->baseY(), size.width, size.height));
    view->setClearsContextBeforeDrawing(false);
    row->addElement(element);
    addSubview(view);
    currentRowWidth_ += size.width;
}

void ZBRichView::putImage(const std::string& imageName, CGSize size, bool interactivable, unsigned actiontype) {
    auto view = std::make_shared<UIImageView>();
    view->setImage(UIImage::imageNamed(imageName));
    putImageView(view, size, interactivable, actiontype, std::string());
}

void ZBRichView::putReturn() {
    const auto current = currentRow_.lock();
    const CGFloat baseY = current ? current->baseY() + current->maxHeight() + spanYManual_ : kFirstReturnY;
    currentRow_ = appendRow(baseY);
    currentRowWidth_ = 0;
}

void ZBRichView::resizeHeight() {
    if (contentObjects_.empty()) return;
    const auto& last = contentObjects_.back();
    CGRect f = frame();
    f.size.height = last->baseY() + last->maxHeight();
    setFrame(f);
}

void ZBRichView::parseContentString(const std::string&) {}

// ---------------------------------------------------------------- drawing

void ZBRichView::drawRect(const CGRect& rect) {
    UIView::drawRect(rect);
    CGContextRef ctx = UIGraphicsGetCurrentContext();
    CGContextSaveGState(ctx);
    for (const auto& row : contentObjects_) {
        for (const auto& element : row->rowContent()) {
            const CGRect& f = element->frame();
            if (!meets(f, rect)) continue;
            const CGFloat alpha = element->highlighted() ? kHighlightedAlpha : 1.0;
            if (const std::string* text = element->text()) {
                CGContextSetAlpha(ctx, alpha);
                const ZBTextAttributePtr& attr = element->textAttr();
                const UIColorPtr color = attr->color() ? attr->color() : UIColor::blackColor();
                CGContextSetFillColorWithColor(ctx, color);
                drawLineAtPoint(*text, f.origin, attr->font());
                if (attr->underline() && attr->font()) {
                    CGContextSetStrokeColorWithColor(ctx, color);
                    const CGFloat y = f.origin.y + f.size.height + attr->font()->descender();
                    CGContextBeginPath(ctx);
                    CGContextMoveToPoint(ctx, f.origin.x, y);
                    CGContextAddLineToPoint(ctx, f.origin.x + f.size.width, y);
                    CGContextDrawPath(ctx, kCGPathFillStroke);
                }
            } else if (auto view = element->imageView()) {
                // Picture views draw themselves; they only take the highlight.
                view->setAlpha(alpha);
                if (!view->isAnimating()) view->startAnimating();
            }
        }
    }
    CGContextRestoreGState(ctx);
}

// ---------------------------------------------------------------- touches

const std::vector<ZBRichViewElementPtr>* ZBRichView::groupOf(const ZBRichViewElement* element) const {
    const int index = connectedIndex(element);
    return index < 0 ? nullptr : &connectedObjects_[static_cast<size_t>(index)];
}

int ZBRichView::connectedIndex(const ZBRichViewElement* element) const {
    if (!element) return -1;
    for (size_t g = 0; g < connectedObjects_.size(); ++g)
        for (const auto& piece : connectedObjects_[g])
            if (piece.get() == element) return static_cast<int>(g);
    return -1;
}

void ZBRichView::setGroupHighlighted(const ZBRichViewElement* element, bool highlighted) {
    if (const auto* group = groupOf(element))
        for (const auto& piece : *group)
            piece->setHighlighted(highlighted);
}

ZBRichViewElementPtr ZBRichView::interactiveElementAt(CGPoint point) const {
    for (const auto& row : contentObjects_)
        for (const auto& element : row->rowContent())
            if (element->interativable() && containsInclusive(element->frame(), point)) return element;
    return nullptr;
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
    const auto element = locationOf(touches, this, point) ? interactiveElementAt(point) : nullptr;
    if (!element) {
        UIView::touchesBegan(touches, event);
        setNeedsDisplay();
        return;
    }
    element->setHighlighted(true);
    highlightedElement_ = element;
    setGroupHighlighted(element.get(), true);
    setNeedsDisplay();
}

void ZBRichView::touchesMoved(const UITouchSet& touches, UIEvent* event) {
    CGPoint point{};
    if (const auto element = highlightedElement(); element && locationOf(touches, this, point)) {
        bool inGroup = false;
        const auto* group = groupOf(element.get());
        if (group)
            for (const auto& piece : *group)
                if (containsInclusive(piece->frame(), point)) inGroup = true;
        setGroupHighlighted(element.get(), inGroup);
        element->setHighlighted(inGroup || containsInclusive(element->frame(), point));
    }
    UIView::touchesMoved(touches, event);
    setNeedsDisplay();
}

void ZBRichView::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    const auto element = highlightedElement();
    if (!element) {
        UIView::touchesEnded(touches, event);
        setNeedsDisplay();
        return;
    }
    element->setHighlighted(false);
    setGroupHighlighted(element.get(), false);
    setNeedsDisplay();
    CGPoint point{};
    // Forget the piece first: the click may open a screen that tears this view down or touches it again.
    highlightedElement_.reset();
    if (locationOf(touches, this, point) && containsInclusive(element->frame(), point))
        clickedAction(element->actionType(), element->actionStr());
    else
        UIView::touchesEnded(touches, event);
    setNeedsDisplay();
}

void ZBRichView::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    if (const auto element = highlightedElement()) {
        element->setHighlighted(false);
        setGroupHighlighted(element.get(), false);
        setNeedsDisplay();
        highlightedElement_.reset();
    }
    // Passed on either way: when no piece took the touch its begin went up the chain, and whoever got it (a
    // table row showing its selection) must hear that it is over.
    UIView::touchesCancelled(touches, event);
}

void ZBRichView::clickedAction(unsigned type, const std::string& title) {
    if (auto delegate = clickedDelegate()) delegate->elementClickedWithType(type, title);
}
