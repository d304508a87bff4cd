#pragma once

#include <memory>

class RichSegment;

// Makers of the shared bar pieces.
class RWUICreator {
public:
    // The picture tab bar of the interface file "MainTabView" (type 3; any other type gives nil).
    static std::shared_ptr<RichSegment> createRichSegment(int type);
};
