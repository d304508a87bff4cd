// The interface-file loader over arbitrary texts: a file is built or refused with a reason, never a crash, and
// whatever it built can be laid out and drawn.

#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UIView.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// An owner with no outlets or actions of its own: a file naming one is refused, as a real owner would refuse it.
class Owner : public UIResponder, public NibConnectable {};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        tarvel::log::setStderr(false);
        return true;
    }();
    (void)ready;
    auto owner = std::make_shared<Owner>();
    const auto result = NibLoader::loadNibFromText(std::string(reinterpret_cast<const char*>(data), size), owner,
                                                   "Fuzz");
    if (!result && result.error.empty()) __builtin_trap(); // a refusal always says why
    if (!result) return 0;
    for (const auto& object : result.objects) {
        auto view = std::dynamic_pointer_cast<UIView>(object);
        if (!view) continue;
        view->layoutIfNeeded();
        // Drawn small: a hostile frame must not cost a huge picture.
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(64, 64), true, 1);
        if (auto* ctx = UIGraphicsGetCurrentContext()) view->render(*ctx);
        UIGraphicsEndImageContext();
    }
    return 0;
}
