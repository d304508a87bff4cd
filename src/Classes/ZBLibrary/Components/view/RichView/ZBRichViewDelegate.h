#pragma once

#include <string>

// Told of taps on the interactive pieces of a rich view whose click hook is not overridden.
class ZBRichViewDelegate {
public:
    virtual ~ZBRichViewDelegate() = default;
    // The piece's action type and action text.
    virtual void elementClickedWithType(unsigned type, const std::string& data) {
        (void)type;
        (void)data;
    }
};
