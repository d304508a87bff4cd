/*
 * Feeds NibLoader a JSON description of a form and checks the views it builds. Each object in the
 * text names a class, and may carry a frame, properties, subviews, an outlet and connections.
 * Outlets reach FormOwner through setOutlet, while the word "owner" in a connection stands for the
 * object handed to the loader. One owner therefore takes the views in and also serves them as
 * delegate and data source. A second, tiny description checks the failure path.
 */
#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UIPickerView.h"
#include "Platform/UI/UISearchBar.h"
#include "Platform/UI/UITextField.h"
#include "Platform/UI/UITextView.h"
#include "TextInputFixture.h"

#include <string>

namespace {

struct FormOwner : UIView,
                   NibConnectable,
                   UITextFieldDelegate,
                   UITextViewDelegate,
                   UIPickerViewDataSource,
                   UIPickerViewDelegate {
    std::shared_ptr<UITextField> password;
    std::shared_ptr<UITextView> bio;
    std::shared_ptr<UIPickerView> picker;
    // The cast decides the answer: a view of another class leaves the member null and returns
    // false, just as an unknown outlet name does.
    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override {
        if (name == "password") return (password = std::dynamic_pointer_cast<UITextField>(value)) != nullptr;
        if (name == "bio") return (bio = std::dynamic_pointer_cast<UITextView>(value)) != nullptr;
        if (name == "picker") return (picker = std::dynamic_pointer_cast<UIPickerView>(value)) != nullptr;
        return false;
    }
    int numberOfComponentsInPickerView(UIPickerView*) override { return 1; }
    int numberOfRowsInComponent(UIPickerView*, int) override { return 3; }
};

class NibTextInput : public TextInputTest {};

TEST_F(NibTextInput, InterfaceFilesBuildTheInputsWithTheirPropertiesAndDelegates) {
    auto owner = std::make_shared<FormOwner>();
    const std::string text = R"({"objects": [{"class": "UIView", "frame": [0, 0, 320, 480], "subviews": [
        {"class": "UITextField", "outlet": "password", "frame": [20, 60, 280, 31],
         "properties": {"placeholder": "密码", "secureTextEntry": true, "font": {"size": 15, "bold": true},
                        "borderStyle": "roundedRect", "clearButtonMode": "whileEditing", "returnKeyType": "go"},
         "connections": {"delegate": "owner"}},
        {"class": "UITextView", "outlet": "bio", "frame": [20, 100, 280, 80],
         "properties": {"text": "你好", "font": 14}, "connections": {"delegate": "owner"}},
        {"class": "UISearchBar", "frame": [0, 200, 320, 44], "properties": {"placeholder": "搜索"}},
        {"class": "UIPickerView", "outlet": "picker", "frame": [0, 264, 320, 216],
         "properties": {"showsSelectionIndicator": true},
         "connections": {"delegate": "owner", "dataSource": "owner"}}]}]})";
    auto result = NibLoader::loadNibFromText(text, owner);
    ASSERT_TRUE(result) << result.error;
    // The members are dereferenced from here on, so a missing outlet has to stop the case at this
    // point.
    ASSERT_TRUE(owner->password && owner->bio && owner->picker);
    EXPECT_EQ(owner->password->placeholder(), "密码");
    EXPECT_TRUE(owner->password->isSecureTextEntry());
    EXPECT_EQ(owner->password->font()->pointSize(), 15);
    EXPECT_EQ(owner->password->borderStyle(), UITextBorderStyleRoundedRect);
    EXPECT_EQ(owner->password->returnKeyType(), UIReturnKeyGo);
    // FormOwner has several bases, each a separate part of the object, so the cast picks the part
    // that the field's delegate pointer should refer to.
    EXPECT_EQ(owner->password->delegate().get(), static_cast<UITextFieldDelegate*>(owner.get()));
    EXPECT_EQ(owner->bio->text(), "你好");
    EXPECT_EQ(owner->bio->delegate().get(), static_cast<UITextViewDelegate*>(owner.get()));
    EXPECT_TRUE(owner->picker->showsSelectionIndicator());
    // The 3 comes from FormOwner's numberOfRowsInComponent, which shows that the dataSource
    // connection was made.
    EXPECT_EQ(owner->picker->numberOfRowsInComponent(0), 3);

    // A value the class cannot take fails the load with the property named.
    auto bad = NibLoader::loadNibFromText(
        R"({"objects": [{"class": "UITextField", "properties": {"borderStyle": "wavy"}}]})", nullptr);
    EXPECT_FALSE(bad);
    EXPECT_NE(bad.error.find("borderStyle"), std::string::npos) << bad.error;
}

} // namespace
