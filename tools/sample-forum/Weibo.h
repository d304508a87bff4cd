#pragma once

#include "FormDecoder.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <string>
#include <vector>

namespace sample_forum {

// A loopback stand-in of the two microblog services the client shares to: Sina Weibo under "/sina" and Tencent
// Weibo under "/tencent". Each has an implicit-grant authorization page (a plain form, no scripts) that signs a
// sample account in and redirects to the registered redirect address with the token in the fragment, and the
// posting calls the client uses. Tokens, uploads and posts live in memory until reset().
class Weibo {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/json; charset=utf-8";
        std::string location; // a redirect's Location, "" for none
    };

    explicit Weibo(std::string root) : root_(std::move(root)) {}
    void setRoot(std::string root) { root_ = std::move(root); }

    // Whether the path is one of the services'.
    static bool handles(const std::string& path);
    // GET or POST of a service path with its query and (url-encoded) form fields.
    Reply handle(const std::string& httpMethod, const std::string& path, const FieldList& query,
                 const FieldList& fields);

    // What the control endpoint shows: issued tokens and received posts and uploads, oldest first.
    nlohmann::ordered_json state() const;
    void reset();

private:
    struct Token {
        std::string service; // "sina" or "tencent"
        std::string value;
        std::string account;
        std::string openid;
        std::string openkey;
        std::string refresh;
        double issued = 0;
        double lifetime = 0;
    };

    Reply authorizePage(const std::string& service, const FieldList& params, const std::string& message);
    Reply authorize(const std::string& service, const FieldList& fields);
    Reply sina(const std::string& call, const FieldList& fields);
    Reply tencent(const std::string& call, const FieldList& fields);
    // The token's record when it is the service's own and still alive; else the reason.
    const Token* liveToken(const std::string& service, const std::string& value, std::string& why) const;

    std::string root_;
    mutable std::mutex mutex_;
    std::vector<Token> tokens_;
    nlohmann::ordered_json posts_ = nlohmann::ordered_json::array();
    nlohmann::ordered_json uploads_ = nlohmann::ordered_json::array();
    long long nextId_ = 1;
};

} // namespace sample_forum
