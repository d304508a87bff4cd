/*
 * Offers three picture qualities and keeps the chosen row index in gUploadPicQuality, which also
 * decides where the tick shows. A tap writes the global and the user defaults, then reloads the
 * table so that the tick moves.
 */
#include "Classes/UI/More/UploadPicSettingViewController.h"

#include "Classes/SystemManagers/Globals.h"
#include "Classes/UI/More/UploadPicCell.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"

namespace {

struct Quality {
    const char* title;
    const char* note;
};
// The position is the stored value, so reordering these entries changes the meaning of saved
// choices: a tap on the second one stores "1". Their number, 3, is repeated in the row count and
// the range checks.
constexpr Quality kQualities[] = {{"高清", "(建议3G或WiFi下使用)"}, {"普通", ""}, {"低画质", "(上传速度最快)"}};

} // namespace

bool UploadPicSettingViewController::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "table") return (table_ = std::dynamic_pointer_cast<UITableView>(value)) != nullptr;
    return UIViewController::setOutlet(name, value);
}

void UploadPicSettingViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setTitle(kTitle);
}

int UploadPicSettingViewController::numberOfRowsInSection(UITableView*, int) {
    return 3;
}

CGFloat UploadPicSettingViewController::heightForRowAtIndexPath(UITableView*, NSIndexPath) {
    return 44;
}

std::shared_ptr<UITableViewCell> UploadPicSettingViewController::cellForRowAtIndexPath(UITableView*, NSIndexPath ip) {
    auto cell = UploadPicCell::loadFromNib(shared_from_this());
    // The table must get a cell for every row, so a failed load yields a plain one.
    if (!cell) return std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "");
    if (ip.row < 0 || ip.row >= 3) return cell;
    if (cell->titleLabel()) {
        cell->titleLabel()->setText(kQualities[ip.row].title);
        // The note follows the title's text.
        if (cell->subTitle()) {
            cell->subTitle()->setText(kQualities[ip.row].note);
            const CGRect t = cell->titleLabel()->frame();
            // Measures the text rather than the label's frame: a title at x 10 with text 34 wide
            // puts the note at 10 + 34 + 6 = 50.
            const CGFloat titleWidth = cell->titleLabel()->sizeThatFits(t.size).width;
            CGRect s = cell->subTitle()->frame();
            s.origin.x = t.origin.x + titleWidth + 6;
            cell->subTitle()->setFrame(s);
        }
    }
    if (cell->tick()) cell->tick()->setHidden(ip.row != gUploadPicQuality);
    return cell;
}

void UploadPicSettingViewController::didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath ip) {
    if (ip.row < 0 || ip.row >= 3) return;
    gUploadPicQuality = ip.row;
    NSUserDefaults::standardUserDefaults().setObject(std::to_string(ip.row), kDefaultsKey);
    if (tableView) tableView->reloadData();
}
