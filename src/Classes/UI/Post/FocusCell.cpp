/*
 * Fills a thread row and then moves its parts to suit the content. reloadContent sets the texts,
 * chooses between bullet, thumbnail and placeholder, and makes room for the digest mark.
 * layoutCounts then places the counts from the right edge and narrows the author label, and
 * fitAuthorLine cuts the name to the width that is left. Each step reads frames set by the ones
 * before it, so their order matters. Some moves add to the current frame, so they count on a cell
 * that has not been filled before.
 */
#include "Classes/UI/Post/FocusCell.h"

#include "Classes/Beans/Thread.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/ZBLibrary/Components/view/ZBFadeImageView.h"
#include "Classes/ZBLibrary/Components/view/ZBImageOption.h"
#include "Classes/ZBLibrary/Managers/ZBImageManager.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"

#include <algorithm>

void FocusCell::registerNibClass() {
    ZBFadeImageView::registerNibClass();
    if (!NibLoader::isClassRegistered("FocusCell")) NibLoader::registerViewClass<FocusCell>("FocusCell");
}

// For a known name the result is true even if the value has another type; the slot is then null,
// and the null tests in reloadContent and layoutCounts deal with it. Only an unknown name returns
// false.
bool FocusCell::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    auto label = [&](std::shared_ptr<UILabel>& slot) {
        slot = std::dynamic_pointer_cast<UILabel>(value);
        return true;
    };
    auto image = [&](std::shared_ptr<UIImageView>& slot) {
        slot = std::dynamic_pointer_cast<UIImageView>(value);
        return true;
    };
    if (name == "cellImage") {
        cellImage_ = std::dynamic_pointer_cast<ZBFadeImageView>(value);
        return true;
    }
    if (name == "iconImage") return image(iconImage_);
    if (name == "iconView") return image(iconView_);
    if (name == "iconReply") return image(iconReply_);
    if (name == "viewNumLb") return label(viewNumLb_);
    if (name == "replyNumLb") return label(replyNumLb_);
    if (name == "perfectLb") return label(perfectLb_);
    if (name == "subjectLb") return label(subjectLb_);
    if (name == "messageLb") return label(messageLb_);
    if (name == "authorLb") return label(authorLb_);
    if (name == "pubtimeLb") return label(pubtimeLb_);
    return false;
}

void FocusCell::reloadContent(const std::shared_ptr<ZBTableBean>& bean) {
    ZBTableCell::reloadContent(bean);
    aThread_ = std::dynamic_pointer_cast<Thread>(bean);
    // Without a Thread or one of these outlets the row keeps what the interface file gave it. The
    // icons and the digest label are optional and are tested where they are used.
    if (!aThread_ || !cellImage_ || !subjectLb_ || !messageLb_ || !authorLb_ || !viewNumLb_ || !replyNumLb_) return;
    const Thread& t = *aThread_;

    subjectLb_->setText(t.subject());
    messageLb_->setText(t.message());
    viewNumLb_->setText(t.view_num());
    // The label must have its final width before layoutCounts, which places the counts by their
    // widths.
    viewNumLb_->sizeToFit();
    // The bean keeps the server's count with the opening post; the row shows the replies only.
    replyNumLb_->setText(std::to_string(tarvel::text::intValue(t.reply_num()) - 1));
    replyNumLb_->sizeToFit();

    const std::string& url = t.imgurl();
    // "0" counts as no thumbnail here, although layoutCounts still shows the picture mark for it.
    if (url.empty() || url == "0") {
        // No thumbnail: a bullet in its place, and the texts take the room.
        cellImage_->UIImageView::setImage(UIImage::imageNamed("icon_cellImage.png"));
        CGRect f = cellImage_->frame();
        cellImage_->setFrame(CGRectMake(f.origin.x, 17, 7, 7));
        for (auto* lb : {subjectLb_.get(), messageLb_.get()}) {
            CGRect r = lb->frame();
            // A label 200 wide becomes 280 wide at x 20. Its right edge stays where it was if the
            // file placed it at x 100.
            lb->setFrame(CGRectMake(kTextX, r.origin.y, r.size.width + kNoThumbWiden, r.size.height));
        }
    } else if (gShowPic) {
        // The view and the request share one key, and the view is the request's delegate. A
        // picture that fetchImage returns directly is shown at once and the view marked as
        // finished.
        const std::string key = ZBUtil::hashString(url);
        cellImage_->setKey(key);
        auto option = ZBImageOption::init();
        option->setKey(key);
        option->setUrl(url);
        option->setCompress(true);
        option->setCompressSize(CGSize{160, 120});
        option->setReleaseAutomatically(true);
        option->setCropType(ZBCropFit);
        option->setDelegate(cellImage_);
        if (auto picture = ZBImageManager::sharedInstance()->fetchImage(option)) {
            cellImage_->setImage(picture);
            cellImage_->setLoadFinished(true);
        }
    } else {
        // The qualified call runs the plain UIImageView setter, past any override in
        // ZBFadeImageView, as with the bullet above.
        cellImage_->UIImageView::setImage(UIImage::imageNamed("default_nopic_80_60.png"));
    }

    if (perfectLb_) {
        if (t.isDigest()) {
            // Read after the thumbnail step, so the mark follows a subject that has moved. With a
            // bullet the mark sits at x 20 and the subject starts at 50; being 30 narrower, the
            // subject keeps its right edge.
            const CGRect s = subjectLb_->frame();
            CGRect p = perfectLb_->frame();
            perfectLb_->setFrame(CGRectMake(s.origin.x, p.origin.y, p.size.width, p.size.height));
            perfectLb_->setHidden(false);
            subjectLb_->setFrame(
                CGRectMake(s.origin.x + kDigestShift, s.origin.y, s.size.width - kDigestShift, s.size.height));
        } else {
            perfectLb_->setHidden(true);
        }
    }
    // Has to come before fitAuthorLine, which measures against the author label's width that this
    // call may reduce.
    layoutCounts();
    fitAuthorLine(t.author(), ZBUtil::timeSinceDate(tarvel::text::doubleValue(t.dateline())));
}

void FocusCell::fitAuthorLine(const std::string& author, const std::string& when) {
    const std::string tail = " | " + when;
    const auto font = authorLb_->font();
    const CGFloat room = authorLb_->frame().size.width;
    auto fits = [&](const std::string& text) { return sizeWithFont(text, font).width <= room; };
    std::string text = author + tail;
    if (!fits(text)) {
        // The longest beginning of the name that fits with the ellipsis (the width grows with the length).
        size_t lo = 0, hi = tarvel::text::utf16Length(author);
        // Beginnings up to lo fit, or lo is 0; those longer than hi do not. If 5 of 8 units fit,
        // mid goes 4 (fits), 6 (too long), 5 (fits) and the loop ends at 5. Rounding mid up is
        // needed: with lo 4 and hi 5, rounding down would try 4 forever. If nothing fits, the name
        // shrinks to the ellipsis alone.
        while (lo < hi) {
            const size_t mid = (lo + hi + 1) / 2;
            if (fits(tarvel::text::utf16Prefix(author, mid) + "…" + tail))
                lo = mid;
            else
                hi = mid - 1;
        }
        text = tarvel::text::utf16Prefix(author, lo) + "…" + tail;
    }
    authorLb_->setText(text);
}

// Relies on reloadContent having checked aThread_ and the count labels. In a row 320 wide, a reply
// count 20 wide goes to x 290, its icon of 12 to 276, a view count of 30 to 238 and its icon of 14
// to 222.
void FocusCell::layoutCounts() {
    const CGFloat width = frame().size.width;
    auto placeAt = [](UIView* v, CGFloat x) {
        CGRect f = v->frame();
        v->setFrame(CGRectMake(x, f.origin.y, f.size.width, f.size.height));
    };
    auto w = [](const std::shared_ptr<UIView>& v) { return v->frame().size.width; };
    placeAt(replyNumLb_.get(), width - 10 - w(replyNumLb_));
    // Without these icons the view count, the picture mark and the author label keep the file's
    // frames.
    if (!iconReply_ || !iconView_) return;
    placeAt(iconReply_.get(), replyNumLb_->frame().origin.x - 2 - w(iconReply_));
    placeAt(viewNumLb_.get(), iconReply_->frame().origin.x - 8 - w(viewNumLb_));
    placeAt(iconView_.get(), viewNumLb_->frame().origin.x - 2 - w(iconView_));
    // Any picture address, "0" (a picture the forum keeps back) included, earns the mark.
    CGFloat leftmost = iconView_->frame().origin.x;
    if (iconImage_ && !aThread_->imgurl().empty()) {
        iconImage_->setHidden(false);
        placeAt(iconImage_.get(), iconView_->frame().origin.x - 8 - w(iconImage_));
        leftmost = iconImage_->frame().origin.x;
    }
    // A long author name is cut short of the counts rather than drawn under them.
    if (authorLb_) {
        CGRect a = authorLb_->frame();
        const CGFloat room = leftmost - 6 - a.origin.x;
        // The label is only ever narrowed. With the leftmost icon at 222 and the author at x 100
        // the room is 116; a negative room becomes 0.
        if (room < a.size.width)
            authorLb_->setFrame(CGRectMake(a.origin.x, a.origin.y, std::max<CGFloat>(room, 0), a.size.height));
    }
}
