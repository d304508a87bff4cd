#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

class UIViewController;

// Screens that kit pieces open but cannot know of (they live in later layers): each is registered by name at
// start-up with a factory, and made on demand. The argument is the one setting a screen needs when opened this
// way (a list kind, say); empty when none.
class ScreenRegistry {
public:
    using Factory = std::function<std::shared_ptr<UIViewController>(const std::string& argument)>;

    static ScreenRegistry& shared();

    // Replaces an earlier factory of the same name; an empty factory removes the name.
    void registerScreen(const std::string& name, Factory factory);
    bool hasScreen(const std::string& name) const;
    // Nil (and a log line) when no such screen is registered or its factory made none.
    std::shared_ptr<UIViewController> make(const std::string& name, const std::string& argument = {}) const;
    // Forgets every factory (tests between cases).
    void reset();

private:
    std::map<std::string, Factory> factories_;
};
