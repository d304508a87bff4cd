/*
 * Shows a centred loading text and tells the delegate when a fixed wait is over.
 */
#include "Classes/UI/Login/LoadingView.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"

LoadingView::LoadingView(const CGRect& frame) : UIView(frame) {
    setBackgroundColor(UIColor::whiteColor());
    auto label = std::make_shared<UILabel>(CGRectMake(0, frame.size.height / 2 - 15, frame.size.width, 30));
    label->setText("正在加载...");
    label->setFont(UIFont::systemFontOfSize(16));
    label->setTextAlignment(NSTextAlignmentCenter);
    addSubview(label);
}

LoadingView::~LoadingView() {
    // The delayed block holds a plain this, so it must be cancelled before the view is gone.
    tarvel::RunLoop::main().cancelPerforms(this);
}

void LoadingView::setDelg(const std::shared_ptr<LoadingViewDelegate>& delg) {
    delg_ = delg;
    // Later calls only swap the delegate: the first wait runs on and reports to whichever is set
    // when it ends.
    if (started_) return;
    started_ = true;
    tarvel::RunLoop::main().performAfter(
        kShowSeconds,
        [this] {
            if (auto d = delg_.lock()) d->finishedLoading();
        },
        this);
}
