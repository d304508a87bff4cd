/*
 * Builds trees of views and controllers from JSON interface files. A name or text enters through
 * the NibLoader functions at the end, and a fresh Loader parses it, makes each object through the
 * factory registered for its class name, applies the properties and nests the subviews. Outlets,
 * delegates and actions are only collected while building and are connected once the whole tree
 * stands, so a file may refer to an id that comes further down; the views are woken last. The
 * value readers check the JSON type and report a wrong value by throwing Failure, which
 * Loader::run turns into the result's error text. The class registry and the search folder are
 * shared by all loads, while ids, connections and created objects belong to one load.
 */
#include "Platform/UI/NibLoader.h"

#include "Platform/Foundation/JsonParse.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIActivityIndicatorView.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIPageControl.h"
#include "Platform/UI/UIProgressView.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UISlider.h"
#include "Platform/UI/UISwitch.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UITableViewCell.h"
#include "Platform/UI/UIWindow.h"

#include <fstream>
#include <set>
#include <sstream>

using json = nlohmann::ordered_json;

namespace {

// State shared by all loads: the factory for each class name, and the folder set by
// setSearchFolder, where an empty path stands for the default one.
struct Registry {
    std::map<std::string, NibLoader::Factory> factories;
    std::filesystem::path folder;
};

// Looks for the style inside "properties" first and beside it second. A style that is missing or
// not a text gives "", which matches none of the names the factories compare with, so they take
// their default style.
std::string styleOf(const json& desc) {
    if (auto it = desc.find("properties"); it != desc.end() && it->is_object()) {
        if (auto s = it->find("style"); s != it->end() && s->is_string()) return s->get<std::string>();
    }
    if (auto s = desc.find("style"); s != desc.end() && s->is_string()) return s->get<std::string>();
    return "";
}

// Reads a text the factory needs before any property is applied, because some choices are
// constructor arguments. A missing key or a value of another type gives "" and no error.
std::string propertyText(const json& desc, const char* key) {
    if (auto it = desc.find("properties"); it != desc.end() && it->is_object()) {
        if (auto s = it->find(key); s != it->end() && s->is_string()) return s->get<std::string>();
    }
    return "";
}

// The static is filled on the first call, so registerClass can be called from another file's
// static initialiser and still find the built-in classes in place. Later calls return the same
// object.
Registry& registry() {
    static Registry r = [] {
        Registry reg;
        // Wraps each lambda in a Factory, so that lambdas returning pointers to different view
        // classes can share one map; the pointer is converted to the factory's return type when
        // the call returns.
        auto view = [](auto make) { return NibLoader::Factory([make](const json& desc) { return make(desc); }); };
        reg.factories["UIView"] = view([](const json&) { return std::make_shared<UIView>(); });
        reg.factories["UIWindow"] = view([](const json&) { return std::make_shared<UIWindow>(); });
        reg.factories["UILabel"] = view([](const json&) { return std::make_shared<UILabel>(); });
        reg.factories["UIImageView"] = view([](const json&) { return std::make_shared<UIImageView>(); });
        reg.factories["UIControl"] = view([](const json&) { return std::make_shared<UIControl>(); });
        reg.factories["UIButton"] = view([](const json& desc) {
            const std::string t = propertyText(desc, "buttonType");
            // A button's type is fixed when it is made, so it is read here and not in applyButton.
            // A missing or unknown name leaves the custom type.
            UIButtonType type = UIButtonTypeCustom;
            if (t == "roundedRect")
                type = UIButtonTypeRoundedRect;
            else if (t == "detailDisclosure")
                type = UIButtonTypeDetailDisclosure;
            else if (t == "infoLight")
                type = UIButtonTypeInfoLight;
            else if (t == "infoDark")
                type = UIButtonTypeInfoDark;
            else if (t == "contactAdd")
                type = UIButtonTypeContactAdd;
            return UIButton::buttonWithType(type);
        });
        reg.factories["UIActivityIndicatorView"] = view([](const json& desc) {
            const std::string s = styleOf(desc);
            // Only "whiteLarge" and "gray" are told apart; any other text, the empty one included,
            // gives the white style.
            auto style = s == "whiteLarge" ? UIActivityIndicatorViewStyleWhiteLarge
                         : s == "gray"     ? UIActivityIndicatorViewStyleGray
                                           : UIActivityIndicatorViewStyleWhite;
            return std::make_shared<UIActivityIndicatorView>(style);
        });
        reg.factories["UIProgressView"] = view([](const json& desc) {
            return std::make_shared<UIProgressView>(styleOf(desc) == "bar" ? UIProgressViewStyleBar
                                                                           : UIProgressViewStyleDefault);
        });
        reg.factories["UISlider"] = view([](const json&) { return std::make_shared<UISlider>(); });
        reg.factories["UISwitch"] = view([](const json&) { return std::make_shared<UISwitch>(); });
        reg.factories["UIPageControl"] = view([](const json&) { return std::make_shared<UIPageControl>(); });
        reg.factories["UIScrollView"] = view([](const json&) { return std::make_shared<UIScrollView>(); });
        reg.factories["UITableView"] = view([](const json& desc) {
            // Made with an empty frame, because build() sets the real one from the "frame" key
            // after the factory returns.
            return std::make_shared<UITableView>(CGRectZero, styleOf(desc) == "grouped" ? UITableViewStyleGrouped
                                                                                        : UITableViewStylePlain);
        });
        reg.factories["UITableViewCell"] = view([](const json& desc) {
            const std::string s = styleOf(desc);
            auto style = s == "value1"     ? UITableViewCellStyleValue1
                         : s == "value2"   ? UITableViewCellStyleValue2
                         : s == "subtitle" ? UITableViewCellStyleSubtitle
                                           : UITableViewCellStyleDefault;
            // Style and reuse identifier are both constructor arguments, which is why applyCell
            // later accepts these two keys without doing anything. Without the key the identifier
            // is "".
            return std::make_shared<UITableViewCell>(style, propertyText(desc, "reuseIdentifier"));
        });
        return reg;
    }();
    return r;
}

// ---------------------------------------------------------------- value readers

struct Failure {
    // The full text for the user of the file, including where in the file the value stands; run()
    // only puts the file name in front.
    std::string message;
};

// The one way out for a bad file: it unwinds from any depth of build() or connect() to the catch
// in run(). Being marked noreturn, it may stand as the last statement of functions that return a
// value, as in color(), font() and resolve().
[[noreturn]] void fail(const std::string& message) {
    throw Failure{message};
}

// Accepts whole and fractional numbers alike. The parameter what is the place in the file, used
// only for the message; the other readers take it for the same purpose.
double number(const json& v, const std::string& what) {
    if (!v.is_number()) fail(what + " must be a number");
    return v.get<double>();
}

// Takes only JSON true and false, so 1, 0 or "true" end the load.
bool flag(const json& v, const std::string& what) {
    if (!v.is_boolean()) fail(what + " must be true or false");
    return v.get<bool>();
}

std::string text(const json& v, const std::string& what) {
    if (!v.is_string()) fail(what + " must be a text");
    return v.get<std::string>();
}

// The length is checked before the elements are read, and each element goes through number(), so
// ["1", 2, 3, 4] fails as surely as a list of three.
CGRect rect(const json& v, const std::string& what) {
    if (!v.is_array() || v.size() != 4) fail(what + " must be [x, y, width, height]");
    return CGRectMake(number(v[0], what), number(v[1], what), number(v[2], what), number(v[3], what));
}

CGSize size(const json& v, const std::string& what) {
    if (!v.is_array() || v.size() != 2) fail(what + " must be [width, height]");
    return CGSizeMake(number(v[0], what), number(v[1], what));
}

// The order is top, left, bottom, right: [1, 2, 3, 4] gives 2 on the left and 4 on the right.
UIEdgeInsets insets(const json& v, const std::string& what) {
    if (!v.is_array() || v.size() != 4) fail(what + " must be [top, left, bottom, right]");
    return UIEdgeInsetsMake(number(v[0], what), number(v[1], what), number(v[2], what), number(v[3], what));
}

// Answers 0 to 15, or -1 for a character that is no hex digit. Both cases of letter count, so 'b'
// and 'B' are both 11.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Tries the forms in turn: null for no colour, a list of three or four numbers, a known name, then
// the # notation. Whatever matches none of them ends in the failure at the bottom.
UIColorPtr color(const json& v, const std::string& what) {
    if (v.is_null()) return nullptr;
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        // 0..255 components, alpha 0..1.
        const double a = v.size() == 4 ? number(v[3], what) : 1.0;
        // Only the three colour components are divided by 255. [255, 51, 0, 0.5] becomes red 1.0,
        // green 0.2, blue 0 and alpha 0.5; with three numbers alpha is 1.
        return UIColor::colorWithRed(number(v[0], what) / 255, number(v[1], what) / 255, number(v[2], what) / 255, a);
    }
    const std::string s = text(v, what);
    // Holds the functions and not the colours, so a colour is asked for only when a file names it.
    static const std::map<std::string, UIColorPtr (*)()> named{
        {"black", &UIColor::blackColor},     {"darkGray", &UIColor::darkGrayColor},
        {"gray", &UIColor::grayColor},       {"lightGray", &UIColor::lightGrayColor},
        {"white", &UIColor::whiteColor},     {"red", &UIColor::redColor},
        {"green", &UIColor::greenColor},     {"blue", &UIColor::blueColor},
        {"cyan", &UIColor::cyanColor},       {"yellow", &UIColor::yellowColor},
        {"magenta", &UIColor::magentaColor}, {"orange", &UIColor::orangeColor},
        {"purple", &UIColor::purpleColor},   {"brown", &UIColor::brownColor},
        {"clear", &UIColor::clearColor}};
    // Names go first because some are as long as a hex colour: "magenta" has seven characters, the
    // same as #RRGGBB.
    if (auto it = named.find(s); it != named.end()) return it->second();
    if (s.size() == 7 || s.size() == 9) {
        if (s[0] == '#') {
            // The fourth value starts at 255, so the seven-character form, which writes only the
            // first three, comes out opaque.
            int c[4] = {0, 0, 0, 255};
            bool ok = true;
            // Each round reads one pair of digits after the '#'. For "#FF8000" i runs 0, 2, 4 and
            // fills c with 255, 128, 0; the nine-character form has one more round for alpha. The
            // condition i + 1 < size keeps both digits inside the text, since the size is odd.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                const int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
                // A bad digit only clears ok, and the loop goes on; the numbers worked out from it
                // are not used, because the colour is made only when ok still holds.
                if (hi < 0 || lo < 0) ok = false;
                c[i / 2] = hi * 16 + lo;
            }
            if (ok) return UIColor::colorWithRed(c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, c[3] / 255.0);
        }
    }
    fail(what + ": \"" + s + "\" is not a colour (a name, #RRGGBB, #RRGGBBAA or [r, g, b, alpha])");
}

// A plain number is the system font in that size. An object may give "size", 17 when left out, and
// then a name, "bold" or "italic".
UIFontPtr font(const json& v, const std::string& what) {
    if (v.is_number()) return UIFont::systemFontOfSize(v.get<double>());
    if (v.is_object()) {
        const double s = v.contains("size") ? number(v["size"], what + ".size") : 17;
        // A name decides the font alone: "bold" and "italic" beside it are not looked at. Without
        // a name bold is asked first, so an object with both set gives the bold font.
        if (v.contains("name")) {
            auto f = UIFont::fontWithName(text(v["name"], what + ".name"), s);
            // An unknown font ends the load, unlike an unknown picture, which image() only logs.
            if (!f) fail(what + " names no usable font");
            return f;
        }
        if (v.value("bold", false)) return UIFont::boldSystemFontOfSize(s);
        if (v.value("italic", false)) return UIFont::italicSystemFontOfSize(s);
        return UIFont::systemFontOfSize(s);
    }
    fail(what + " must be a size or {\"size\": N, \"bold\": true}");
}

// Takes a picture name, or an object with "name" and the two cap sizes for a stretchable picture.
// A null answer has two sources, JSON null and a picture that was not found, and callers treat
// them alike.
UIImagePtr image(const json& v, const std::string& what) {
    if (v.is_null()) return nullptr;
    std::string name;
    int leftCap = 0, topCap = 0;
    if (v.is_object()) {
        // A missing "name" becomes JSON null here, which text() then refuses with the place in the
        // message.
        name = text(v.value("name", json()), what + ".name");
        leftCap = int(v.value("leftCap", 0));
        topCap = int(v.value("topCap", 0));
    } else {
        name = text(v, what);
    }
    auto img = UIImage::imageNamed(name);
    if (!img) {
        // A missing picture shows nothing, as in code; it is worth a line in the log.
        tarvel::log::warning("interface file: no picture named \"" + name + "\" (" + what + ")");
        return nullptr;
    }
    // One cap above zero is enough: {"leftCap": 12} stretches with caps 12 and 0. With both at 0
    // the picture is passed on as it was loaded.
    if (leftCap > 0 || topCap > 0) img = img->stretchableImageWithLeftCapWidth(leftCap, topCap);
    return img;
}

// Turns a name from the file into the enum value or bit the map gives for it. An unknown name
// fails with a list of the accepted ones, which comes out in alphabetical order because std::map
// is sorted.
template <class E> E choose(const json& v, const std::string& what, const std::map<std::string, E>& names) {
    const std::string s = text(v, what);
    auto it = names.find(s);
    if (it == names.end()) {
        std::string all;
        for (auto& [k, e] : names)
            all += (all.empty() ? "" : ", ") + k;
        fail(what + ": \"" + s + "\" is not one of " + all);
    }
    return it->second;
}

// Joins several states written with '|' into one bit mask, so "highlighted|selected" sets both
// bits. Names must match exactly, with no spaces around the bar.
unsigned controlState(const std::string& s, const std::string& what) {
    unsigned state = 0;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, '|')) {
        // The normal state is the absence of the other bits, so it adds nothing: "normal|selected"
        // means the same as "selected".
        if (part == "normal") continue;
        if (part == "highlighted")
            state |= UIControlStateHighlighted;
        else if (part == "selected")
            state |= UIControlStateSelected;
        else if (part == "disabled")
            state |= UIControlStateDisabled;
        else
            fail(what + ": \"" + part + "\" is not a control state (normal, highlighted, selected, disabled)");
    }
    return state;
}

// A value given once (the normal state) or per state: {"normal": ..., "highlighted": ...}.
template <class F> void perState(const json& v, const std::string& what, F apply) {
    // An object with a "name" key is a single value, the picture form that image() reads, such as
    // {"name": "panel", "leftCap": 12}, and belongs to the normal state. In an object without it
    // every key is read as a control state.
    if (v.is_object() && !v.contains("name")) {
        // One call for each state, in file order. A failure in a later state ends the whole load,
        // so it does not matter that earlier ones are already set.
        for (auto& [k, item] : v.items())
            apply(item, controlState(k, what));
    } else {
        apply(v, UIControlStateNormal);
    }
}

// Takes exactly one event name; there is no '|' form here as there is for states. To react to two
// events, a control lists two entries under "actions".
unsigned controlEvents(const std::string& s, const std::string& what) {
    static const std::map<std::string, unsigned> names{{"touchDown", UIControlEventTouchDown},
                                                       {"touchDownRepeat", UIControlEventTouchDownRepeat},
                                                       {"touchDragInside", UIControlEventTouchDragInside},
                                                       {"touchDragOutside", UIControlEventTouchDragOutside},
                                                       {"touchUpInside", UIControlEventTouchUpInside},
                                                       {"touchUpOutside", UIControlEventTouchUpOutside},
                                                       {"touchCancel", UIControlEventTouchCancel},
                                                       {"valueChanged", UIControlEventValueChanged},
                                                       {"editingDidBegin", UIControlEventEditingDidBegin},
                                                       {"editingChanged", UIControlEventEditingChanged},
                                                       {"editingDidEnd", UIControlEventEditingDidEnd},
                                                       {"editingDidEndOnExit", UIControlEventEditingDidEndOnExit}};
    auto it = names.find(s);
    if (it == names.end()) fail(what + ": \"" + s + "\" is not a control event");
    return it->second;
}

// Accepts the finished mask as a whole number, or a list of names whose bits are joined. An empty
// list gives 0, no flexible side at all, and naming a side twice changes nothing.
unsigned autoresizing(const json& v, const std::string& what) {
    if (v.is_number_unsigned() || v.is_number_integer()) return v.get<unsigned>();
    if (!v.is_array()) fail(what + " must be a list of names");
    static const std::map<std::string, unsigned> names{
        {"flexibleLeftMargin", UIViewAutoresizingFlexibleLeftMargin},
        {"flexibleWidth", UIViewAutoresizingFlexibleWidth},
        {"flexibleRightMargin", UIViewAutoresizingFlexibleRightMargin},
        {"flexibleTopMargin", UIViewAutoresizingFlexibleTopMargin},
        {"flexibleHeight", UIViewAutoresizingFlexibleHeight},
        {"flexibleBottomMargin", UIViewAutoresizingFlexibleBottomMargin}};
    unsigned mask = 0;
    for (auto& item : v)
        mask |= choose(item, what, names);
    return mask;
}

// ---------------------------------------------------------------- the load

class Loader {
public:
    // A Loader serves one run: its ids, connections and created objects are not cleared between
    // runs, and the functions below make a new one for each load. The file name is used for
    // messages alone, and the owner may be null as long as nothing in the file refers to it.
    Loader(std::string file, std::shared_ptr<UIResponder> owner) : file_(std::move(file)), owner_(std::move(owner)) {}

    // Three passes in a fixed order: build everything, connect, wake. Connecting needs the
    // complete id table, and awakeFromNib may count on outlets and actions being in place.
    NibLoadResult run(const std::string& textIn) {
        NibLoadResult result;
        try {
            std::string why;
            json doc = tarvel::parseJson<json>(textIn, &why);
            // The parser reports bad JSON through a discarded value and the text in why, so this
            // has to be asked before the document is looked into.
            if (doc.is_discarded()) fail("not valid JSON: " + why);
            // The tests run left to right and depend on each other: contains() only finds keys in
            // an object, and [] on a changeable JSON object would add a missing "objects" key.
            if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
                fail("the file must be an object with an \"objects\" list");
            for (size_t i = 0; i < doc["objects"].size(); ++i)
                result.objects.push_back(build(doc["objects"][i], "objects[" + std::to_string(i) + "]", nullptr));
            // Runs in the order build() queued them. An object's own "outlet" is queued before its
            // subviews are built, its "connections" and "actions" after them.
            for (auto& c : connections_)
                connect(c);
            // In order of creation, so a parent wakes before its children: a view A holding B,
            // followed by C, wakes as A, B, C. Objects that are not views are passed over.
            for (auto& o : made_)
                if (auto v = std::dynamic_pointer_cast<UIView>(o)) v->awakeFromNib();
        } catch (const Failure& f) {
            // A failed load hands out no partial tree. Callers should tell failure by the error
            // text and not by an empty list, since a file with "objects": [] succeeds with no
            // objects.
            result.objects.clear();
            result.error = file_ + ": " + f.message;
            tarvel::log::error("interface file " + result.error);
        }
        return result;
    }

private:
    // A link noted while building and made afterwards. It holds the object itself, and the other
    // end as text, because the id may not have been read yet.
    struct Connection {
        // The object whose description holds the entry: the value handed over for an Outlet, the
        // receiver of the outlet for an ObjectOutlet, and the control for an Action.
        std::shared_ptr<UIResponder> object;
        std::string where;
        // Outlet puts the object into its owner, ObjectOutlet puts another object into this one,
        // and Action makes a control call a named action of its target.
        enum Kind { Outlet, ObjectOutlet, Action } kind;
        std::string name;   // outlet or action name
        std::string target; // "owner" or "#id"
        // The control event that sets the action off; it stays 0 for the two outlet kinds.
        unsigned events = 0;
    };

    // Turns the text of a target into the object. Ids are those of the current load, so a file
    // cannot point at objects made by another one.
    std::shared_ptr<UIResponder> resolve(const std::string& target, const std::string& where) {
        if (target == "owner") {
            if (!owner_) fail(where + ": the file refers to its owner, but it was loaded without one");
            return owner_;
        }
        // The length test refuses a lone "#", which then ends in the general message below.
        // "#title" looks up "title".
        if (target.size() > 1 && target[0] == '#') {
            auto it = ids_.find(target.substr(1));
            if (it == ids_.end()) fail(where + ": no object with id \"" + target.substr(1) + "\"");
            return it->second;
        }
        fail(where + ": a target is \"owner\" or \"#id\", not \"" + target + "\"");
    }

    void connect(const Connection& c) {
        switch (c.kind) {
        case Connection::Outlet: {
            // The cast gives null both for a missing owner and for one that takes no outlets, so
            // one message covers the two cases.
            auto* owner = dynamic_cast<NibConnectable*>(owner_.get());
            if (!owner) fail(c.where + ": outlet \"" + c.name + "\" needs an owner that takes outlets");
            if (!owner->setOutlet(c.name, c.object)) fail(c.where + ": the owner has no outlet \"" + c.name + "\"");
            return;
        }
        case Connection::ObjectOutlet: {
            auto target = resolve(c.target, c.where);
            // The platform's own connections first.
            if (c.name == "delegate" || c.name == "dataSource") {
                // Tables are tried before plain scroll views, and a table does not reach the
                // scroll branch. Its delegate therefore has to be a UITableViewDelegate, or else
                // be accepted by the table's own setOutlet further down.
                if (auto table = std::dynamic_pointer_cast<UITableView>(c.object)) {
                    if (c.name == "delegate") {
                        if (auto d = std::dynamic_pointer_cast<UITableViewDelegate>(target)) {
                            table->setDelegate(d);
                            return;
                        }
                    } else if (auto d = std::dynamic_pointer_cast<UITableViewDataSource>(target)) {
                        table->setDataSource(d);
                        return;
                    }
                } else if (auto scroll = std::dynamic_pointer_cast<UIScrollView>(c.object);
                           scroll && c.name == "delegate") {
                    if (auto d = std::dynamic_pointer_cast<UIScrollViewDelegate>(target)) {
                        scroll->setDelegate(d);
                        return;
                    }
                }
            }
            // Reached for every other outlet name, and also for "delegate" or "dataSource" when
            // the target lacks the needed protocol. The object itself may then take it by name; if
            // it does not, the load fails.
            auto* object = dynamic_cast<NibConnectable*>(c.object.get());
            if (!object || !object->setOutlet(c.name, target))
                fail(c.where + ": the object has no outlet \"" + c.name + "\" that takes " + c.target);
            return;
        }
        case Connection::Action: {
            auto control = std::dynamic_pointer_cast<UIControl>(c.object);
            if (!control) fail(c.where + ": actions need a control");
            auto target = resolve(c.target, c.where);
            auto* t = dynamic_cast<NibConnectable*>(target.get());
            // A target that offers no named actions and one that does not know this name both
            // leave the action empty, and the next line reports them together.
            UIControl::Action action = t ? t->actionNamed(c.name) : nullptr;
            if (!action) fail(c.where + ": " + c.target + " has no action \"" + c.name + "\"");
            // The target is not kept alive by its controls (a screen owns its views, not the other way).
            control->addTarget(std::shared_ptr<void>(target), std::move(action), c.events);
            return;
        }
        }
    }

    // Makes one object and, by calling itself, everything beneath it. The path in where grows with
    // the depth, so a message can read "objects[0] (UIView).subviews[2] (UILabel).frame must be
    // [x, y, width, height]".
    std::shared_ptr<UIResponder> build(const json& desc, const std::string& where, UIView* parent) {
        if (!desc.is_object()) fail(where + " must be an object");
        // contains() has to come first: on a const JSON object, [] requires that the key exists.
        // The same pair of steps guards the optional keys below.
        if (!desc.contains("class") || !desc["class"].is_string()) fail(where + " has no \"class\"");
        const std::string cls = desc["class"].get<std::string>();
        auto& reg = registry().factories;
        auto fit = reg.find(cls);
        if (fit == reg.end()) fail(where + ": unknown class \"" + cls + "\"");
        std::shared_ptr<UIResponder> object = fit->second(desc);
        if (!object) fail(where + ": class \"" + cls + "\" made nothing");
        // Noted before the subviews are built, which is what puts parents ahead of their children
        // when run() wakes the views.
        made_.push_back(object);
        // Null for an object that is not a view, such as a controller. The keys that need a view
        // test it and fail with a message of their own.
        auto view = std::dynamic_pointer_cast<UIView>(object);
        const std::string here = where + " (" + cls + ")";

        // The full set of keys an object may have. A misspelt key such as "subview" ends the load
        // and is not silently dropped; a new key handled below has to be added here too.
        static const std::set<std::string> known{"class",      "id",       "outlet",      "frame",   "autoresizing",
                                                 "properties", "subviews", "connections", "actions", "view"};
        for (auto& [k, v] : desc.items())
            if (!known.count(k)) fail(here + ": unknown key \"" + k + "\"");

        if (desc.contains("id")) {
            const std::string id = text(desc["id"], here + ".id");
            // Ids are unique across the whole file, not just among neighbours, since the nested
            // builds share one table.
            if (ids_.count(id)) fail(here + ": the id \"" + id + "\" is used twice");
            ids_[id] = object;
            if (view) view->setIdentifier(id);
        }
        if (desc.contains("outlet")) {
            const std::string outlet = text(desc["outlet"], here + ".outlet");
            // The outlet name serves as identifier only when there is none yet, so an explicit
            // "id" wins, as does an identifier the class gave itself.
            if (view && view->identifier().empty()) view->setIdentifier(outlet);
            // The target text is filled in for completeness; connect() goes straight to the owner
            // for this kind.
            connections_.push_back({object, here, Connection::Outlet, outlet, "owner", 0});
        }
        // The frame is set before the subviews in the file are attached, so it cannot resize them:
        // their own frames are kept as written, relative to the finished parent.
        if (desc.contains("frame")) {
            if (!view) fail(here + ": only views have a frame");
            view->setFrame(rect(desc["frame"], here + ".frame"));
        }
        if (desc.contains("autoresizing")) {
            if (!view) fail(here + ": only views resize");
            view->setAutoresizingMask(autoresizing(desc["autoresizing"], here + ".autoresizing"));
        }
        if (desc.contains("properties")) {
            const json& props = desc["properties"];
            if (!props.is_object()) fail(here + ".properties must be an object");
            // The JSON type keeps the order of the file, so the setters are called in the order
            // the properties are written. That matters where one value depends on another, such as
            // a slider's range and its value.
            for (auto& [key, value] : props.items())
                applyProperty(object, view.get(), key, value, here + "." + key);
        }
        if (desc.contains("subviews")) {
            if (!view) fail(here + ": only views have subviews");
            const json& subs = desc["subviews"];
            if (!subs.is_array()) fail(here + ".subviews must be a list");
            for (size_t i = 0; i < subs.size(); ++i) {
                // The child is complete, with its own properties and subviews, before it is
                // attached. Subviews are added in file order.
                auto child = build(subs[i], here + ".subviews[" + std::to_string(i) + "]", view.get());
                auto childView = std::dynamic_pointer_cast<UIView>(child);
                if (!childView) fail(here + ".subviews[" + std::to_string(i) + "] is not a view");
                // A cell's subviews go into its content view.
                if (auto cell = std::dynamic_pointer_cast<UITableViewCell>(view))
                    cell->contentView()->addSubview(childView);
                else
                    view->addSubview(childView);
            }
        }
        if (desc.contains("view")) {
            // A non-view object (a controller) with its own view tree: handed over as its outlet "view".
            auto child = build(desc["view"], here + ".view", nullptr);
            auto* c = dynamic_cast<NibConnectable*>(object.get());
            // This outlet is set at once and not queued, so the object has its view before any
            // connection of the file is made.
            if (!c || !c->setOutlet("view", child)) fail(here + ": the object takes no \"view\"");
        }
        if (desc.contains("connections")) {
            const json& conns = desc["connections"];
            if (!conns.is_object()) fail(here + ".connections must be an object of outlet: target");
            // The name is the object's outlet and the text is the target, as in "delegate":
            // "owner" or "dataSource": "#source". The target is only checked for being a text
            // here; whether it exists is found out in connect().
            for (auto& [name, target] : conns.items())
                connections_.push_back(
                    {object, here + ".connections." + name, Connection::ObjectOutlet, name, text(target, here), 0});
        }
        if (desc.contains("actions")) {
            const json& acts = desc["actions"];
            if (!acts.is_array()) fail(here + ".actions must be a list");
            for (size_t i = 0; i < acts.size(); ++i) {
                const json& a = acts[i];
                const std::string w = here + ".actions[" + std::to_string(i) + "]";
                if (!a.is_object()) fail(w + " must be an object");
                // The event may be left out and is then touchUpInside, the usual one for a button.
                unsigned events = controlEvents(a.value("event", std::string("touchUpInside")), w + ".event");
                // The action name has no default: a missing one becomes null, and text() refuses
                // it.
                const std::string action = text(a.value("action", json()), w + ".action");
                // Without a target the action goes to the owner, so such a file needs an owner
                // when it is loaded.
                const std::string target = a.contains("target") ? text(a["target"], w + ".target") : "owner";
                connections_.push_back({object, w, Connection::Action, action, target, events});
            }
        }
        (void)parent;
        return object;
    }

    // The platform's own properties come first and the object's setNibProperty second, so a custom
    // class can add keys but does not get to see those its base view class already handles. A key
    // that nobody takes fails the load.
    void applyProperty(const std::shared_ptr<UIResponder>& object, UIView* v, const std::string& key, const json& value,
                       const std::string& what) {
        if (v && applyViewProperty(v, key, value, what)) return;
        if (auto* c = dynamic_cast<NibConnectable*>(object.get()); c && c->setNibProperty(key, value)) return;
        fail(what + ": unknown property \"" + key + "\"");
    }

    // Answers whether the key was one the view's class knows.
    bool applyViewProperty(UIView* v, const std::string& key, const json& value, const std::string& what) {
        // Goes from the special classes to the general ones, and a helper that answers false
        // passes the key on. "enabled" on a button, for instance, is unknown to applyButton and is
        // taken by applyControl. A known key with a bad value does not fall through; it throws.
        if (auto* b = dynamic_cast<UIButton*>(v); b && applyButton(b, key, value, what)) return true;
        if (auto* l = dynamic_cast<UILabel*>(v); l && applyLabel(l, key, value, what)) return true;
        if (auto* i = dynamic_cast<UIImageView*>(v); i && applyImageView(i, key, value, what)) return true;
        if (auto* t = dynamic_cast<UITableView*>(v); t && applyTable(t, key, value, what)) return true;
        if (auto* s = dynamic_cast<UIScrollView*>(v); s && applyScroll(s, key, value, what)) return true;
        if (auto* c = dynamic_cast<UITableViewCell*>(v); c && applyCell(c, key, value, what)) return true;
        if (auto* c = dynamic_cast<UIControl*>(v); c && applyControl(c, key, value, what)) return true;
        if (auto* a = dynamic_cast<UIActivityIndicatorView*>(v)) {
            // The factory has read the style already, but the key still passes through here with
            // the other properties and would count as unknown if it were not accepted.
            if (key == "style") return true; // chosen at creation
            // The comma form, used throughout these helpers, calls the setter and then answers
            // true for "key handled".
            if (key == "hidesWhenStopped") return a->setHidesWhenStopped(flag(value, what)), true;
            if (key == "animating") {
                // False is a valid value and leaves the indicator as it was created.
                if (flag(value, what)) a->startAnimating();
                return true;
            }
            if (key == "color") return a->setColor(color(value, what)), true;
        }
        if (auto* p = dynamic_cast<UIProgressView*>(v)) {
            if (key == "style") return true;
            if (key == "progress") return p->setProgress(float(number(value, what))), true;
            if (key == "progressTintColor") return p->setProgressTintColor(color(value, what)), true;
            if (key == "trackTintColor") return p->setTrackTintColor(color(value, what)), true;
        }
        // Every view.
        if (key == "tag") return v->setTag(int(number(value, what))), true;
        if (key == "hidden") return v->setHidden(flag(value, what)), true;
        if (key == "alpha") return v->setAlpha(number(value, what)), true;
        if (key == "opaque") return v->setOpaque(flag(value, what)), true;
        if (key == "backgroundColor") return v->setBackgroundColor(color(value, what)), true;
        if (key == "clipsToBounds") return v->setClipsToBounds(flag(value, what)), true;
        if (key == "userInteractionEnabled") return v->setUserInteractionEnabled(flag(value, what)), true;
        if (key == "multipleTouchEnabled") return v->setMultipleTouchEnabled(flag(value, what)), true;
        if (key == "autoresizesSubviews") return v->setAutoresizesSubviews(flag(value, what)), true;
        if (key == "contentMode")
            return v->setContentMode(choose(
                       value, what,
                       std::map<std::string, UIViewContentMode>{{"scaleToFill", UIViewContentModeScaleToFill},
                                                                {"scaleAspectFit", UIViewContentModeScaleAspectFit},
                                                                {"scaleAspectFill", UIViewContentModeScaleAspectFill},
                                                                {"redraw", UIViewContentModeRedraw},
                                                                {"center", UIViewContentModeCenter},
                                                                {"top", UIViewContentModeTop},
                                                                {"bottom", UIViewContentModeBottom},
                                                                {"left", UIViewContentModeLeft},
                                                                {"right", UIViewContentModeRight},
                                                                {"topLeft", UIViewContentModeTopLeft},
                                                                {"topRight", UIViewContentModeTopRight},
                                                                {"bottomLeft", UIViewContentModeBottomLeft},
                                                                {"bottomRight", UIViewContentModeBottomRight}})),
                   true;
        if (key == "cornerRadius") return v->layer()->setCornerRadius(number(value, what)), true;
        if (key == "borderWidth") return v->layer()->setBorderWidth(number(value, what)), true;
        if (key == "borderColor") return v->layer()->setBorderColor(color(value, what)), true;
        if (key == "masksToBounds") return v->layer()->setMasksToBounds(flag(value, what)), true;
        // The order is fixed by the code and not by the order of the keys. With a quarter turn,
        // scale [2, 3] and translation [10, 0], the point (1, 0) turns to (0, 1), is scaled to (0,
        // 3) and moves to (10, 3). The translation comes last and so is not scaled.
        if (key == "transform") {
            // {"rotation": radians, "scale": [sx, sy], "translation": [tx, ty]}, applied in that order.
            if (!value.is_object()) fail(what + " must be an object");
            // Starting from the identity lets each of the three parts be left out; an empty object
            // sets the identity transform.
            CGAffineTransform t = CGAffineTransformIdentity;
            if (value.contains("rotation"))
                t = CGAffineTransformConcat(t, CGAffineTransformMakeRotation(number(value["rotation"], what)));
            if (value.contains("scale")) {
                CGSize s = size(value["scale"], what + ".scale");
                t = CGAffineTransformConcat(t, CGAffineTransformMakeScale(s.width, s.height));
            }
            if (value.contains("translation")) {
                CGSize s = size(value["translation"], what + ".translation");
                t = CGAffineTransformConcat(t, CGAffineTransformMakeTranslation(s.width, s.height));
            }
            v->setTransform(t);
            return true;
        }
        return false;
    }

    static NSTextAlignment alignment(const json& value, const std::string& what) {
        return choose(value, what,
                      std::map<std::string, NSTextAlignment>{{"left", NSTextAlignmentLeft},
                                                             {"center", NSTextAlignmentCenter},
                                                             {"right", NSTextAlignmentRight}});
    }

    static NSLineBreakMode lineBreak(const json& value, const std::string& what) {
        return choose(value, what,
                      std::map<std::string, NSLineBreakMode>{{"wordWrap", NSLineBreakByWordWrapping},
                                                             {"charWrap", NSLineBreakByCharWrapping},
                                                             {"clip", NSLineBreakByClipping},
                                                             {"headTruncation", NSLineBreakByTruncatingHead},
                                                             {"tailTruncation", NSLineBreakByTruncatingTail},
                                                             {"middleTruncation", NSLineBreakByTruncatingMiddle}});
    }

    // The label's own properties. Answering false here is no error: the key goes on to those every
    // view has, such as "hidden".
    bool applyLabel(UILabel* l, const std::string& key, const json& value, const std::string& what) {
        if (key == "text") return l->setText(text(value, what)), true;
        if (key == "font") return l->setFont(font(value, what)), true;
        if (key == "textColor") return l->setTextColor(color(value, what)), true;
        if (key == "highlightedTextColor") return l->setHighlightedTextColor(color(value, what)), true;
        if (key == "textAlignment") return l->setTextAlignment(alignment(value, what)), true;
        if (key == "numberOfLines") return l->setNumberOfLines(int(number(value, what))), true;
        if (key == "lineBreakMode") return l->setLineBreakMode(lineBreak(value, what)), true;
        if (key == "shadowColor") return l->setShadowColor(color(value, what)), true;
        if (key == "shadowOffset") return l->setShadowOffset(size(value, what)), true;
        if (key == "adjustsFontSizeToFitWidth") return l->setAdjustsFontSizeToFitWidth(flag(value, what)), true;
        if (key == "minimumFontSize") return l->setMinimumFontSize(number(value, what)), true;
        if (key == "enabled") return l->setEnabled(flag(value, what)), true;
        return false;
    }

    bool applyImageView(UIImageView* i, const std::string& key, const json& value, const std::string& what) {
        if (key == "image") return i->setImage(image(value, what)), true;
        if (key == "highlightedImage") return i->setHighlightedImage(image(value, what)), true;
        if (key == "animationImages") {
            if (!value.is_array()) fail(what + " must be a list of pictures");
            std::vector<UIImagePtr> images;
            // Pictures that are null or not found are left out, so the animation has fewer frames
            // instead of empty ones: four names with one missing give three.
            for (auto& item : value)
                if (auto img = image(item, what)) images.push_back(img);
            i->setAnimationImages(std::move(images));
            return true;
        }
        if (key == "animationDuration") return i->setAnimationDuration(number(value, what)), true;
        return false;
    }

    // Serves every control, buttons included, and then looks at the special controls. The general
    // keys are tested first, so none of the special ones may reuse such a name.
    bool applyControl(UIControl* c, const std::string& key, const json& value, const std::string& what) {
        if (key == "enabled") return c->setEnabled(flag(value, what)), true;
        if (key == "selected") return c->setSelected(flag(value, what)), true;
        if (key == "highlighted") return c->setHighlighted(flag(value, what)), true;
        if (key == "contentHorizontalAlignment")
            return c->setContentHorizontalAlignment(choose(value, what,
                                                           std::map<std::string, UIControlContentHorizontalAlignment>{
                                                               {"center", UIControlContentHorizontalAlignment::Center},
                                                               {"left", UIControlContentHorizontalAlignment::Left},
                                                               {"right", UIControlContentHorizontalAlignment::Right},
                                                               {"fill", UIControlContentHorizontalAlignment::Fill}})),
                   true;
        if (key == "contentVerticalAlignment")
            return c->setContentVerticalAlignment(choose(value, what,
                                                         std::map<std::string, UIControlContentVerticalAlignment>{
                                                             {"center", UIControlContentVerticalAlignment::Center},
                                                             {"top", UIControlContentVerticalAlignment::Top},
                                                             {"bottom", UIControlContentVerticalAlignment::Bottom},
                                                             {"fill", UIControlContentVerticalAlignment::Fill}})),
                   true;
        if (auto* s = dynamic_cast<UISlider*>(c)) {
            // The range and the value are set as they come in the file. A "value" written before
            // "maximumValue" meets the range the slider had at that moment.
            if (key == "minimumValue") return s->setMinimumValue(float(number(value, what))), true;
            if (key == "maximumValue") return s->setMaximumValue(float(number(value, what))), true;
            if (key == "value") return s->setValue(float(number(value, what))), true;
            if (key == "continuous") return s->setContinuous(flag(value, what)), true;
        }
        if (auto* s = dynamic_cast<UISwitch*>(c)) {
            if (key == "on") return s->setOn(flag(value, what)), true;
        }
        if (auto* p = dynamic_cast<UIPageControl*>(c)) {
            if (key == "numberOfPages") return p->setNumberOfPages(int(number(value, what))), true;
            if (key == "currentPage") return p->setCurrentPage(int(number(value, what))), true;
            if (key == "hidesForSinglePage") return p->setHidesForSinglePage(flag(value, what)), true;
        }
        return false;
    }

    // Title, colours and pictures may differ by state and go through perState; the remaining keys
    // hold for the button as a whole.
    bool applyButton(UIButton* b, const std::string& key, const json& value, const std::string& what) {
        if (key == "buttonType") return true; // chosen at creation
        // The lambda gets one value with its state mask. A plain "title": "Done" arrives once, for
        // the normal state, while {"normal": "Play", "selected": "Stop"} arrives twice.
        if (key == "title")
            return perState(value, what, [&](const json& v, unsigned s) { b->setTitle(text(v, what), s); }), true;
        if (key == "titleColor")
            return perState(value, what, [&](const json& v, unsigned s) { b->setTitleColor(color(v, what), s); }), true;
        if (key == "titleShadowColor")
            return perState(value, what, [&](const json& v, unsigned s) { b->setTitleShadowColor(color(v, what), s); }),
                   true;
        if (key == "image")
            return perState(value, what, [&](const json& v, unsigned s) { b->setImage(image(v, what), s); }), true;
        if (key == "backgroundImage")
            return perState(value, what, [&](const json& v, unsigned s) { b->setBackgroundImage(image(v, what), s); }),
                   true;
        // The font is set on the title label directly, past the button's own setters, so the
        // button is laid out again here to place the title by its new size.
        if (key == "font") return b->titleLabel()->setFont(font(value, what)), b->layoutSubviews(), true;
        if (key == "titleShadowOffset") return b->titleLabel()->setShadowOffset(size(value, what)), true;
        if (key == "contentEdgeInsets") return b->setContentEdgeInsets(insets(value, what)), true;
        if (key == "titleEdgeInsets") return b->setTitleEdgeInsets(insets(value, what)), true;
        if (key == "imageEdgeInsets") return b->setImageEdgeInsets(insets(value, what)), true;
        if (key == "showsTouchWhenHighlighted") return b->setShowsTouchWhenHighlighted(flag(value, what)), true;
        if (key == "adjustsImageWhenHighlighted") return b->setAdjustsImageWhenHighlighted(flag(value, what)), true;
        return false;
    }

    // Also reached for scroll views of a more special class: applyTable has its turn first and
    // leaves keys such as "contentInset" to this one.
    bool applyScroll(UIScrollView* s, const std::string& key, const json& value, const std::string& what) {
        if (key == "contentSize") return s->setContentSize(size(value, what)), true;
        if (key == "contentInset") return s->setContentInset(insets(value, what)), true;
        if (key == "scrollEnabled") return s->setScrollEnabled(flag(value, what)), true;
        if (key == "pagingEnabled") return s->setPagingEnabled(flag(value, what)), true;
        if (key == "bounces") return s->setBounces(flag(value, what)), true;
        if (key == "alwaysBounceVertical") return s->setAlwaysBounceVertical(flag(value, what)), true;
        if (key == "alwaysBounceHorizontal") return s->setAlwaysBounceHorizontal(flag(value, what)), true;
        if (key == "showsHorizontalScrollIndicator")
            return s->setShowsHorizontalScrollIndicator(flag(value, what)), true;
        if (key == "showsVerticalScrollIndicator") return s->setShowsVerticalScrollIndicator(flag(value, what)), true;
        if (key == "scrollsToTop") return s->setScrollsToTop(flag(value, what)), true;
        if (key == "minimumZoomScale") return s->setMinimumZoomScale(number(value, what)), true;
        if (key == "maximumZoomScale") return s->setMaximumZoomScale(number(value, what)), true;
        if (key == "delaysContentTouches") return s->setDelaysContentTouches(flag(value, what)), true;
        if (key == "canCancelContentTouches") return s->setCanCancelContentTouches(flag(value, what)), true;
        return false;
    }

    // Holds only what a table adds; a false answer sends the key on to the scroll view's and then
    // the general view properties.
    bool applyTable(UITableView* t, const std::string& key, const json& value, const std::string& what) {
        if (key == "style") return true; // chosen at creation
        if (key == "rowHeight") return t->setRowHeight(number(value, what)), true;
        if (key == "sectionHeaderHeight") return t->setSectionHeaderHeight(number(value, what)), true;
        if (key == "sectionFooterHeight") return t->setSectionFooterHeight(number(value, what)), true;
        if (key == "separatorColor") return t->setSeparatorColor(color(value, what)), true;
        if (key == "separatorStyle")
            return t->setSeparatorStyle(
                       choose(value, what,
                              std::map<std::string, UITableViewCellSeparatorStyle>{
                                  {"none", UITableViewCellSeparatorStyleNone},
                                  {"singleLine", UITableViewCellSeparatorStyleSingleLine},
                                  {"singleLineEtched", UITableViewCellSeparatorStyleSingleLineEtched}})),
                   true;
        if (key == "allowsSelection") return t->setAllowsSelection(flag(value, what)), true;
        if (key == "allowsSelectionDuringEditing") return t->setAllowsSelectionDuringEditing(flag(value, what)), true;
        return false;
    }

    bool applyCell(UITableViewCell* c, const std::string& key, const json& value, const std::string& what) {
        if (key == "style" || key == "reuseIdentifier") return true; // chosen at creation
        if (key == "selectionStyle")
            return c->setSelectionStyle(choose(value, what,
                                               std::map<std::string, UITableViewCellSelectionStyle>{
                                                   {"none", UITableViewCellSelectionStyleNone},
                                                   {"blue", UITableViewCellSelectionStyleBlue},
                                                   {"gray", UITableViewCellSelectionStyleGray}})),
                   true;
        if (key == "accessoryType")
            return c->setAccessoryType(
                       choose(value, what,
                              std::map<std::string, UITableViewCellAccessoryType>{
                                  {"none", UITableViewCellAccessoryNone},
                                  {"disclosureIndicator", UITableViewCellAccessoryDisclosureIndicator},
                                  {"detailDisclosureButton", UITableViewCellAccessoryDetailDisclosureButton},
                                  {"checkmark", UITableViewCellAccessoryCheckmark}})),
                   true;
        // The cell has no text of its own: "text" and "detailText" are written into its labels.
        if (key == "text") return c->textLabel()->setText(text(value, what)), true;
        if (key == "detailText") {
            // Whether there is a detail label depends on the style chosen at creation, so a cell
            // that uses "detailText" needs a style that has one, such as "subtitle" or "value1".
            if (!c->detailTextLabel()) fail(what + ": a default-style cell has no detail text");
            return c->detailTextLabel()->setText(text(value, what)), true;
        }
        return false;
    }

    std::string file_;
    std::shared_ptr<UIResponder> owner_;
    // Objects by id, without the leading '#', filled by build() and read by resolve().
    std::map<std::string, std::shared_ptr<UIResponder>> ids_;
    std::vector<Connection> connections_;
    // Every object made in this load, nested ones included, whereas the result lists only the
    // top-level ones.
    std::vector<std::shared_ptr<UIResponder>> made_;
};

} // namespace

// An empty factory is ignored. A name that is already registered gets the new factory, and that
// goes for the built-in ones too: registering "UILabel" changes what later loads make for it.
void NibLoader::registerClass(const std::string& name, Factory factory) {
    if (factory) registry().factories[name] = std::move(factory);
}

void NibLoader::registerViewClass(const std::string& name, std::function<std::shared_ptr<UIView>()> factory) {
    // Tested here because the lambda below is itself a valid factory: wrapped around an empty
    // function it would get past the test in registerClass and throw only when called.
    if (!factory) return;
    // For classes that need nothing from the file to be created; the description is dropped here,
    // and frame and properties are still applied by build().
    registerClass(name, [factory](const json&) { return factory(); });
}

// The built-in classes count as registered as well, even when this is the first call.
bool NibLoader::isClassRegistered(const std::string& name) {
    return registry().factories.count(name) > 0;
}

// Holds for all later loads by name. The folder is not checked here, so a wrong one shows up as a
// missing file in loadNibNamed; an empty path brings back the default.
void NibLoader::setSearchFolder(const std::filesystem::path& folder) {
    registry().folder = folder;
}

std::filesystem::path NibLoader::searchFolder() {
    if (!registry().folder.empty()) return registry().folder;
    return tarvel::AppPaths::resources() / "Interfaces";
}

// Loads from text already in memory, without touching the search folder. The name only labels the
// error messages.
NibLoadResult NibLoader::loadNibFromText(const std::string& text, const std::shared_ptr<UIResponder>& owner,
                                         const std::string& name) {
    return Loader(name, owner).run(text);
}

// Finds the file, reads it whole and hands it to a Loader. Failures come back in the result's
// error and are logged, in the same form as those from run().
NibLoadResult NibLoader::loadNibNamed(const std::string& name, const std::shared_ptr<UIResponder>& owner) {
    NibLoadResult result;
    // A name is a file name in the interfaces folder, never a path.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos) {
        result.error = "\"" + name + "\" is not an interface name";
        tarvel::log::error("interface file " + result.error);
        return result;
    }
    // The extension is added here, so callers pass "Settings" and not "Settings.json".
    const auto path = searchFolder() / (name + ".json");
    // Binary mode passes the bytes on unchanged, with no translation of line ends on any platform.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.error = name + ": no interface file " + path.string();
        tarvel::log::error("interface file " + result.error);
        return result;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return Loader(name, owner).run(buffer.str());
}
