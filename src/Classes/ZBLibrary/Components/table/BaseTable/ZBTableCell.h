#pragma once

#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableBean.h"
#include "Platform/UI/UITableViewCell.h"

#include <memory>

// The base of every row cell of a paging list: loaded from its interface file for each row and filled from the
// row's bean.
class ZBTableCell : public UITableViewCell {
public:
    ZBTableCell() = default;
    explicit ZBTableCell(const CGRect& frame) : UITableViewCell(frame) {}
    std::string className() const override { return "ZBTableCell"; }

    const std::shared_ptr<ZBTableBean>& tablebean() const { return tablebean_; }
    void setTablebean(const std::shared_ptr<ZBTableBean>& bean) { tablebean_ = bean; }

    // Keeps the bean; row cells fill themselves from it (and call this first).
    virtual void reloadContent(const std::shared_ptr<ZBTableBean>& bean) { tablebean_ = bean; }

private:
    std::shared_ptr<ZBTableBean> tablebean_;
};

using ZBTableCellPtr = std::shared_ptr<ZBTableCell>;
