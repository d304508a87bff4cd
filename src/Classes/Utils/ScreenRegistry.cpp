/*
 * Keeps one shared map from screen names to factories and makes a screen by running its factory on
 * demand.
 */
#include "Classes/Utils/ScreenRegistry.h"

#include "Platform/Foundation/Log.h"
#include "Platform/UI/UIViewController.h"

ScreenRegistry& ScreenRegistry::shared() {
    // Built on the first call, so it is ready even for code that registers screens during static
    // initialisation.
    static ScreenRegistry registry;
    return registry;
}

void ScreenRegistry::registerScreen(const std::string& name, Factory factory) {
    if (factory)
        factories_[name] = std::move(factory);
    else
        factories_.erase(name);
}

bool ScreenRegistry::hasScreen(const std::string& name) const {
    return factories_.count(name) != 0;
}

std::shared_ptr<UIViewController> ScreenRegistry::make(const std::string& name, const std::string& argument) const {
    auto it = factories_.find(name);
    if (it == factories_.end()) {
        tarvel::log::warning("screen \"" + name + "\" is not registered; nothing opened");
        return nullptr;
    }
    // The factory runs on every call and its result is not stored here, so the caller holds the
    // screen.
    auto screen = it->second(argument);
    if (!screen) tarvel::log::warning("screen \"" + name + "\" made nothing; nothing opened");
    return screen;
}

void ScreenRegistry::reset() {
    factories_.clear();
}
