/*
 * Turns a request's data into JSON according to its kind and ties a request to its delegate
 * without owning it.
 */
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"

#include "Classes/ZBLibrary/Managers/NetworkProtocol.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Net/HttpRequest.h"

nlohmann::ordered_json NetworkBean::toJSON() const {
    return nullptr;
}

nlohmann::ordered_json NetworkData::toJSON() const {
    switch (kind_) {
    case Kind::Nil:
        return nullptr;
    case Kind::Text:
        return text_;
    case Kind::Bean:
        return bean_->toJSON();
    case Kind::Beans: {
        auto out = nlohmann::ordered_json::array();
        // An empty pointer becomes a null entry, so positions in the array match those in the
        // list.
        for (const auto& b : beans_)
            out.push_back(b ? b->toJSON() : nlohmann::ordered_json());
        return out;
    }
    case Kind::Json:
        return json_;
    }
    return nullptr;
}

NetworkHeader::~NetworkHeader() = default;

void NetworkHeader::setNetDelegate(const std::shared_ptr<NetworkProtocol>& delegate) {
    delegate_ = delegate;
    // Taken now, as the address can no longer be had from the weak pointer once the delegate is
    // gone.
    delegateIdentity_ = delegate ? tarvel::text::identity(static_cast<const NetworkProtocol*>(delegate.get())) : "";
}
