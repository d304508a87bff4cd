// Every bean over arbitrary JSON: a bean is always made, whatever kinds the values have.

#include "Classes/Beans/Forum.h"
#include "Classes/Beans/Message.h"
#include "Classes/Beans/Post.h"
#include "Classes/Beans/PostImage.h"
#include "Classes/Beans/Talk.h"
#include "Classes/Beans/Thread.h"
#include "Classes/Beans/User.h"

#include "Platform/Foundation/JsonParse.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

namespace {

// One call per bean type runs the whole round trip. The replace handler matters: with the default
// strict one, dump throws on text that is not valid UTF-8, and that throw would end the run.
template <class Bean> void make(const nlohmann::ordered_json& dict) {
    auto bean = Bean::initWithDict(dict);
    if (!bean) __builtin_trap();
    (void)bean->toJSON().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void all(const nlohmann::ordered_json& dict) {
    make<Thread>(dict);
    make<Forum>(dict);
    make<Post>(dict);
    make<PostImage>(dict);
    make<User>(dict);
    make<Message>(dict);
    make<Talk>(dict);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The product's own way in: replies nested past its depth limit never reach a bean.
    auto json = tarvel::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (json.is_discarded()) return 0;
    all(json);
    if (json.is_array())
        for (const auto& element : json)
            all(element);
    if (json.is_object())
        for (const auto& [key, value] : json.items())
            all(value);
    return 0;
}
