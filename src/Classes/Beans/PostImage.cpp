/*
 * Reads a picture record from the server's JSON and prints it under the bean's own names. The
 * address arrives as "attachment" but is printed as "url", so the printed form is not valid input
 * for initWithDict.
 */
#include "Classes/Beans/PostImage.h"

#include "Classes/Beans/BeanFields.h"

using nlohmann::ordered_json;

std::shared_ptr<PostImage> PostImage::initWithDict(const ordered_json& dict) {
    using namespace beanfields;
    auto p = std::make_shared<PostImage>();
    p->aid_ = text(dict, "aid");
    p->filename_ = text(dict, "filename");
    p->filesize_ = text(dict, "filesize");
    p->url_ = text(dict, "attachment");
    p->dateline_ = text(dict, "dateline");
    return p;
}

ordered_json PostImage::toJSON() const {
    ordered_json j = ordered_json::object();
    j["aid"] = aid_;
    j["filename"] = filename_;
    j["filesize"] = filesize_;
    j["url"] = url_;
    j["dateline"] = dateline_;
    return j;
}
