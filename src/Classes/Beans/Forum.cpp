/*
 * Turns one board entry of the forum's JSON into a Forum and writes it back out as JSON. Each
 * field passes through the beanfields readers, so a missing one becomes "" or false, and an object
 * is returned even when dict is no object at all. Names are stripped of markup and blanks on the
 * way in.
 */
#include "Classes/Beans/Forum.h"

#include "Classes/Beans/BeanFields.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Platform/Foundation/TextUtil.h"

using nlohmann::ordered_json;

namespace {

// Board names and category names may carry markup; the list shows the bare words, without blanks.
std::string plainName(const std::string& name) {
    return tarvel::text::replaceAll(ZBUtil::flattenHTML(name), " ", "");
}

} // namespace

std::shared_ptr<Forum> Forum::initWithDict(const ordered_json& dict) {
    using namespace beanfields;
    auto f = std::make_shared<Forum>();
    f->fid_ = text(dict, "fid");
    f->name_ = plainName(text(dict, "name"));
    f->thread_num_ = text(dict, "threads");
    f->post_num_ = text(dict, "posts");
    f->post_num_today_ = text(dict, "todayposts");
    f->isrecomm_ = flag(dict, "isrecomm");
    f->isfav_ = flag(dict, "isfav");
    f->hasChild_ = flag(dict, "haschild");
    if (const auto* tags = find(dict, "tags"); tags && tags->is_array()) {
        for (const auto& tag : *tags) {
            // Skips entries of another kind but keeps the good ones around them.
            if (!tag.is_object()) continue;
            ordered_json entry = ordered_json::object();
            const auto* typeId = find(tag, "typeid");
            // Keeps the id in its own JSON kind, so 7 stays a number; a missing or null id becomes
            // "".
            entry["typeid"] = typeId ? *typeId : ordered_json("");
            entry["typename"] = plainName(text(tag, "typename"));
            f->tags_.push_back(std::move(entry));
        }
    }
    // Guarantees at least one tag, also when "tags" is missing or holds nothing usable.
    if (f->tags_.empty()) f->tags_.push_back(ordered_json{{"typeid", ""}, {"typename", "无分类"}});
    return f;
}

ordered_json Forum::toJSON() const {
    // The keys follow the fields, not the input: "threads" is read but "thread_num" written, so
    // feeding this back to initWithDict would lose the counts.
    ordered_json j = ordered_json::object();
    j["fid"] = fid_;
    j["name"] = name_;
    j["thread_num"] = thread_num_;
    j["post_num"] = post_num_;
    j["post_num_today"] = post_num_today_;
    j["isrecomm"] = isrecomm_;
    j["isfav"] = isfav_;
    j["hasChild"] = hasChild_;
    j["tags"] = ordered_json(tags_);
    return j;
}

void Forum::countHeight() {
    setHeight(45);
}
