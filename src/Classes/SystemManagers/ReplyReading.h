#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Post;

// How the reply filter reads list replies and post pages: straight from the reply text into the beans, without a
// JSON tree of the reply (simdjson's On-Demand reader). A reply is refused, nothing answered, when it is not
// JSON (trailing garbage and NUL bytes included), nests more than 128 levels deep anywhere, or has the wrong
// shape; the refusals are those of nlohmann's strict parse of the same text.
namespace replyreading {

template <class Bean> using Beans = std::vector<std::shared_ptr<Bean>>;

// The beans of a list reply's object elements (other elements are skipped); nothing when the text is no JSON
// array. Made for Thread, Forum, PostImage, Talk and Message.
template <class Bean> std::optional<Beans<Bean>> readList(const std::string& text);

struct PostPage {
    Beans<Post> posts;
    std::string total; // the page's "total" as text ("" when absent)
};
// A post page: an object whose "posts" array (the last one, when repeated; none when null or absent) holds the
// posts; nothing when the text is no JSON object or "posts" is neither an array nor null.
std::optional<PostPage> readPostPage(const std::string& text);

} // namespace replyreading
