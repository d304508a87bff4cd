// The web view's page input over arbitrary texts: a page is parsed, laid out and drawn, never a crash. Every
// address it could fetch (pictures, style sheets) goes to a proxy on a closed loopback port, so a run never
// reaches the network.

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/Net/HttpEngine.h"
#include "Platform/UI/UIWebView.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
        setenv(name, "http://127.0.0.1:9", 1);
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    tarvel::log::setStderr(false);
    tarvel::RunLoop::main().adoptCurrentThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto web = std::make_shared<UIWebView>(CGRectMake(0, 0, 320, 480));
    web->loadHTMLString(std::string(reinterpret_cast<const char*>(data), size),
                        NSURL::URLWithString("http://forum.invalid/page/"));
    web->layoutIfNeeded();
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(320, 480), true, 1);
    if (auto* ctx = UIGraphicsGetCurrentContext()) web->render(*ctx);
    UIGraphicsEndImageContext();
    web->stopLoading();
    web.reset();
    tarvel::net::HttpEngine::resetForTests(); // no picture fetch outlives its page
    tarvel::RunLoop::main().runUntilIdle();
    return 0;
}
