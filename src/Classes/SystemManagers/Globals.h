#pragma once

#include <memory>

class TRNetworkManager;
class User;

// The process-wide state of the client, created at start-up and kept for the whole run.

// The forum API client every screen sends its calls through.
extern std::shared_ptr<TRNetworkManager> gNetworkManager;
// The logged-in member (nil when logged out); set by the login reply, cleared at logout.
extern std::shared_ptr<User> gLoginUser;
// The login flag, set together with gLoginUser.
extern bool isLogined;

struct Globals {
    // Back to a fresh start between test cases: a new gNetworkManager (the old one cancels all it had queued),
    // nobody logged in.
    static void resetForTests();
};
