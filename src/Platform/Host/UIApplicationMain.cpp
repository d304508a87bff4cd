/*
 * Connects the application object to the device's push service and runs the program from its
 * arguments to its exit status. Push answers and payloads go back to the shared application
 * through callbacks, and the delegate is made while a host is already up.
 */
#include "Platform/Host/UIApplicationMain.h"

#include "Platform/Device/RemoteNotifications.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Host/HeadlessHost.h"

// Stores a closure and contacts nothing yet; registration starts when the application calls the
// registrar with its types.
void UIApplicationUseRemoteNotifications() {
    UIApplication::sharedApplication().setRemoteNotificationRegistrar([](unsigned types) {
        auto& push = RemoteNotifications::shared();
        push.setCallbacks({
            [](const RemoteNotifications::Token& token) {
                UIApplication::sharedApplication().didRegisterForRemoteNotifications(token);
            },
            [](const std::string& error) {
                UIApplication::sharedApplication().didFailToRegisterForRemoteNotifications(error);
            },
            [](const RemoteNotifications::Payload& payload) {
                UIApplication::sharedApplication().didReceiveRemoteNotification(payload);
            },
        });
        // Comes after setCallbacks, so an answer to this call finds its receiver in place.
        push.registerForRemoteNotifications(int(types));
    });
}

int UIApplicationMain(int argc, char** argv,
                      const std::function<std::shared_ptr<UIApplicationDelegate>()>& makeDelegate) {
    tarvel::host::HostOptions options;
    std::string why;
    if (!tarvel::host::parseHostOptions(argc, argv, options, &why)) {
        tarvel::log::error("UIApplicationMain: " + why);
        return 2;
    }
    UIApplicationUseRemoteNotifications();
    auto& app = UIApplication::sharedApplication();
    // An empty makeDelegate launches the application with a null delegate.
    const int status = tarvel::host::runHost(options, [&] { app.launch(makeDelegate ? makeDelegate() : nullptr); });
    app.terminate();
    RemoteNotifications::shared().stopListening();
    app.releaseAll();
    return status;
}
