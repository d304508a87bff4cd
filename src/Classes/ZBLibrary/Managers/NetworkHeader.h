#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tarvel::net {
class HttpRequest;
}
class NetworkProtocol;

// A record a reply can turn into (the forum's beans). Its JSON form is what tools and tests print.
class NetworkBean {
public:
    virtual ~NetworkBean() = default;
    // The bean's fields under their own names; null for a bean that has none to show.
    virtual nlohmann::ordered_json toJSON() const;
};
using NetworkBeanPtr = std::shared_ptr<NetworkBean>;
using NetworkBeanList = std::vector<NetworkBeanPtr>;

// What a request's `data` holds: nothing, a text (the reply, a message, a file name), one bean, a list of beans,
// or a JSON value (a dictionary or an array handed over as the forum sent it). Exactly one kind at a time.
class NetworkData {
public:
    enum class Kind { Nil, Text, Bean, Beans, Json };

    NetworkData() = default;
    NetworkData(std::string text) : kind_(Kind::Text), text_(std::move(text)) {}
    NetworkData(const char* text) : kind_(Kind::Text), text_(text ? text : "") {}
    template <class T, std::enable_if_t<std::is_base_of_v<NetworkBean, T>, int> = 0>
    NetworkData(std::shared_ptr<T> bean) {
        if (bean) {
            kind_ = Kind::Bean;
            bean_ = std::move(bean);
        }
    }
    NetworkData(NetworkBeanList beans) : kind_(Kind::Beans), beans_(std::move(beans)) {}
    explicit NetworkData(nlohmann::ordered_json json) : kind_(Kind::Json), json_(std::move(json)) {}
    template <class T> static NetworkData fromBeans(const std::vector<std::shared_ptr<T>>& beans) {
        return NetworkData(NetworkBeanList(beans.begin(), beans.end()));
    }

    Kind kind() const { return kind_; }
    bool isNil() const { return kind_ == Kind::Nil; }
    bool isText() const { return kind_ == Kind::Text; }
    bool isBean() const { return kind_ == Kind::Bean; }
    bool isBeans() const { return kind_ == Kind::Beans; }
    bool isJson() const { return kind_ == Kind::Json; }

    // The text; empty when the data is of another kind.
    const std::string& text() const { return text_; }
    // What a failure shows: the text, or `fallback` when there is no text to show (an empty reply, another kind).
    std::string failureText(const std::string& fallback) const { return text_.empty() ? fallback : text_; }
    NetworkBeanPtr bean() const { return bean_; }
    template <class T> std::shared_ptr<T> beanAs() const { return std::dynamic_pointer_cast<T>(bean_); }
    // The list (empty when the data is of another kind). The mutable form lets a list controller take it over.
    const NetworkBeanList& beans() const { return beans_; }
    NetworkBeanList& beans() { return beans_; }
    // The beans of class T in order; beans of other classes are left out.
    template <class T> std::vector<std::shared_ptr<T>> beansAs() const {
        std::vector<std::shared_ptr<T>> out;
        out.reserve(beans_.size());
        for (const auto& b : beans_)
            if (auto t = std::dynamic_pointer_cast<T>(b)) out.push_back(std::move(t));
        return out;
    }
    // The JSON value; null when the data is of another kind.
    const nlohmann::ordered_json& json() const { return json_; }

    // Everything as JSON: a text as a string, beans through their toJSON(), a list as an array, nil as null.
    nlohmann::ordered_json toJSON() const;

    bool operator==(std::string_view text) const { return isText() && text_ == text; }

private:
    Kind kind_ = Kind::Nil;
    std::string text_;
    NetworkBeanPtr bean_;
    NetworkBeanList beans_;
    nlohmann::ordered_json json_;
};

// One request and its outcome. The request manager makes it and keeps it in its map while the request is queued;
// the delegate gets it in its callback and may rewrite reqType and data.
class NetworkHeader {
public:
    NetworkHeader() = default;
    ~NetworkHeader();
    NetworkHeader(const NetworkHeader&) = delete;
    NetworkHeader& operator=(const NetworkHeader&) = delete;

    uint32_t replyType() const { return replyType_; }
    void setReplyType(uint32_t t) { replyType_ = t; }
    uint32_t reqType() const { return reqType_; }
    void setReqType(uint32_t t) { reqType_ = t; }
    const NetworkData& data() const { return data_; }
    NetworkData& data() { return data_; }
    void setData(NetworkData d) { data_ = std::move(d); }
    // The delegate is never owned: empty once it is gone.
    std::shared_ptr<NetworkProtocol> netDelegate() const { return delegate_.lock(); }
    void setNetDelegate(const std::shared_ptr<NetworkProtocol>& delegate);
    // The "%p" text of the delegate it was given, kept after the delegate is gone (how unregistering finds it).
    const std::string& delegateIdentity() const { return delegateIdentity_; }
    const std::shared_ptr<tarvel::net::HttpRequest>& request() const { return request_; }
    void setRequest(std::shared_ptr<tarvel::net::HttpRequest> request) { request_ = std::move(request); }

private:
    uint32_t replyType_ = 0;
    uint32_t reqType_ = 0;
    NetworkData data_;
    std::weak_ptr<NetworkProtocol> delegate_;
    std::string delegateIdentity_;
    std::shared_ptr<tarvel::net::HttpRequest> request_;
};

using NetworkHeaderPtr = std::shared_ptr<NetworkHeader>;
