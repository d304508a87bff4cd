#pragma once

#include "Platform/UI/UIControl.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// What an interface file can connect to: its owner, and any object in it (a view, a controller). Outlets and
// actions are found by name; an object that does not know a name answers false / nil and the load fails with a
// clear message naming it.
class NibConnectable {
public:
    virtual ~NibConnectable() = default;
    // Binds the object made for an outlet ("view", "tableView", "delegate" ...). False: no such outlet.
    virtual bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
        (void)name;
        (void)value;
        return false;
    }
    // The method an action names ("save:", "goBack:"); nil: no such action.
    virtual UIControl::Action actionNamed(const std::string& name) {
        (void)name;
        return nullptr;
    }
    // A property of the file that the built-in classes do not know (a custom view's own settings). False: the
    // property is unknown, which fails the load.
    virtual bool setNibProperty(const std::string& key, const nlohmann::ordered_json& value) {
        (void)key;
        (void)value;
        return false;
    }
};

// The outcome of a load: the top-level objects in file order, or an error (and no objects).
struct NibLoadResult {
    std::vector<std::shared_ptr<UIResponder>> objects;
    std::string error;
    explicit operator bool() const { return error.empty(); }

    template <class T> std::shared_ptr<T> first() const {
        for (auto& o : objects)
            if (auto t = std::dynamic_pointer_cast<T>(o)) return t;
        return nullptr;
    }
    template <class T> std::shared_ptr<T> last() const {
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            if (auto t = std::dynamic_pointer_cast<T>(*it)) return t;
        return nullptr;
    }
};

// Builds view trees from the interface files Resources/Interfaces/<Name>.json (the format is described in
// Resources/Interfaces/README.md). Classes are made by name from a registry that holds the platform's views;
// screens register their own classes (views and controllers) before loading files that use them.
class NibLoader {
public:
    // Makes an object for the file's description of it (some classes look at it: a table's style, a button's
    // type). Views are the usual product; anything derived from UIResponder can be made.
    using Factory = std::function<std::shared_ptr<UIResponder>(const nlohmann::ordered_json& desc)>;

    static void registerClass(const std::string& name, Factory factory);
    template <class T> static void registerViewClass(const std::string& name) {
        registerClass(name, [](const nlohmann::ordered_json&) { return std::make_shared<T>(); });
    }
    static void registerViewClass(const std::string& name, std::function<std::shared_ptr<UIView>()> factory);
    static bool isClassRegistered(const std::string& name);

    // Loads <folder>/<name>.json, binding outlets and actions to `owner` (which may be nil when the file names
    // none). The folder is AppPaths::resources()/Interfaces unless set.
    static NibLoadResult loadNibNamed(const std::string& name, const std::shared_ptr<UIResponder>& owner);
    // The same from a text (tests; `name` only labels messages).
    static NibLoadResult loadNibFromText(const std::string& text, const std::shared_ptr<UIResponder>& owner,
                                         const std::string& name = "(text)");
    static void setSearchFolder(const std::filesystem::path& folder);
    static std::filesystem::path searchFolder();
};
