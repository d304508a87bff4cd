// forum-cli: sends one forum call through the client's own service layer and prints what the reply filter made
// of it, so the forum service can be used and checked without any screen.

#include "ForumCall.h"

#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBLibrary/Managers/NetworkProtocol.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Settings.h"

#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <string>

namespace {

// Returned through badUsage, so a wrong command line ends before anything goes over the network.
constexpr int kBadUsage = 2;
// Covers two endings in sendAndWait: the send gave back no header, or the wait for the callback
// ran out.
constexpr int kNothingSent = 1;
// Each transfer fails by itself after 20 s without progress; this only guards against a reply that never comes.
constexpr double kReplyLimitSeconds = 600;

// Catches the result of a single call. sendAndWait polls `arrived` from the run loop, and the
// remaining fields mean something only once it is true.
class Outcome : public NetworkProtocol {
public:
    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override { done(true, header); }
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override { done(false, header); }

    bool arrived = false;
    bool ok = false;
    uint32_t reqType = 0;
    nlohmann::ordered_json data;

private:
    // Both callbacks end here and differ only in `ok`. The reply is turned into JSON while the
    // header is at hand, so nothing of the header is kept; the header must not be null.
    void done(bool accepted, const std::shared_ptr<NetworkHeader>& header) {
        arrived = true;
        ok = accepted;
        reqType = header->reqType();
        data = header->data().toJSON();
    }
};

// The stream is the caller's choice: --help writes to stdout, while badUsage writes to stderr so
// that stdout carries nothing but JSON results.
void usage(std::ostream& out) {
    out << "usage: forum-cli --server ROOT [--login NAME:PASSWORD] [--settings FILE] OPERATION [label=value ...]\n"
           "Sends one forum call and prints {\"ok\": ..., \"reqType\": N, \"data\": ...} on stdout.\n"
           "Lists are comma-separated values (or a JSON array); pictures are given as @FILE.\n"
           "Exit status: 0 when a reply or a failure came back, 1 when nothing could be sent, 2 on bad usage.\n"
           "Operations:\n";
    for (const auto& op : forumcli::operations())
        out << "  " << forumcli::describe(op) << "\n";
}

int badUsage(const std::string& why) {
    std::cerr << "forum-cli: " << why << "\n";
    usage(std::cerr);
    return kBadUsage;
}

void print(const Outcome& outcome) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["ok"] = outcome.ok;
    out["reqType"] = outcome.reqType;
    out["data"] = outcome.data;
    // An indent of -1 keeps the result on one line. The `replace` handler writes U+FFFD for bytes
    // that are not valid UTF-8, where the default handler would throw and lose the reply.
    std::cout << out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << std::endl;
}

// Sends through `send` and waits on the run loop for the one callback. Answers whether a reply came back.
bool sendAndWait(const std::function<std::shared_ptr<NetworkHeader>(const std::shared_ptr<NetworkProtocol>&)>& send,
                 const std::shared_ptr<Outcome>& outcome, const std::string& what) {
    // A null header means no request went out, so no callback can be expected and waiting would
    // only use up the whole limit.
    if (!send(outcome)) {
        std::cerr << "forum-cli: " << what << " was not sent (a required value is missing; see the log)\n";
        return false;
    }
    if (!tarvel::RunLoop::main().runUntil([&] { return outcome->arrived; }, kReplyLimitSeconds)) {
        std::cerr << "forum-cli: no reply to " << what << "\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string server;
    std::optional<std::string> loginPair;
    std::string settingsFile;
    std::string operation;
    std::map<std::string, std::string> values;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Captures `i` by reference, so taking a value also steps the loop past it. The next
        // argument is taken as it stands, even if it begins with "--"; with none left, `i` stays
        // put and false comes back.
        auto takeValue = [&](std::string* into) {
            if (i + 1 >= argc) return false;
            *into = argv[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            usage(std::cout);
            return 0;
        }
        // Options count only while `operation` is empty. Once it is named, each further argument
        // has to be label=value, so a late "--server ROOT" is refused.
        if (operation.empty() && arg == "--server") {
            if (!takeValue(&server)) return badUsage("--server needs the forum's root address");
        } else if (operation.empty() && arg == "--login") {
            std::string pair;
            if (!takeValue(&pair)) return badUsage("--login needs NAME:PASSWORD");
            loginPair = pair;
        } else if (operation.empty() && arg == "--settings") {
            if (!takeValue(&settingsFile)) return badUsage("--settings needs a file");
        } else if (operation.empty()) {
            if (arg.rfind("--", 0) == 0) return badUsage("unknown option " + arg);
            operation = arg;
        } else {
            // Only the first '=' splits: "a=b=c" gives label "a" and value "b=c", and "a=" gives
            // an empty value. "=x" is refused because it has no label.
            const auto eq = arg.find('=');
            if (eq == std::string::npos || eq == 0) return badUsage("arguments are label=value, not \"" + arg + "\"");
            const std::string label = arg.substr(0, eq);
            if (values.count(label)) return badUsage("\"" + label + "\" is given twice");
            values[label] = arg.substr(eq + 1);
        }
    }
    if (server.empty()) return badUsage("--server is required");
    if (operation.empty()) return badUsage("no operation given");
    const forumcli::Operation* op = forumcli::findOperation(operation);
    if (!op) return badUsage("unknown operation " + operation);

    std::string user, password;
    if (loginPair) {
        // The first colon splits, so a password may hold colons but a name may not: "user:a:b"
        // logs in "user" with "a:b". An empty password passes, an empty name does not.
        const auto colon = loginPair->find(':');
        if (colon == std::string::npos || colon == 0) return badUsage("--login needs NAME:PASSWORD");
        user = loginPair->substr(0, colon);
        password = loginPair->substr(colon + 1);
    }

    auto& settings = tarvel::Settings::shared();
    // The bundled settings are read on first use; a given file replaces them key by key.
    if (!settingsFile.empty() && !settings.loadOverride(settingsFile))
        return badUsage("the settings file " + settingsFile + " cannot be read");
    // Set after the override file is loaded, so --server wins over a forumRoot in that file.
    settings.set("forumRoot", server);

    const forumcli::CallArgs args(values);
    // Checked before the manager exists and before the login, so a bad argument costs no request.
    if (const std::string problem = forumcli::validate(*op, args); !problem.empty()) return badUsage(problem);

    tarvel::RunLoop::main().adoptCurrentThread();
    gNetworkManager = std::make_shared<TRNetworkManager>();

    // The login is waited for to its end before the operation goes out through the same manager.
    if (loginPair) {
        auto outcome = std::make_shared<Outcome>();
        const bool replied = sendAndWait(
            [&](const std::shared_ptr<NetworkProtocol>& d) { return gNetworkManager->login(user, password, d); },
            outcome, "the login");
        if (!replied) return kNothingSent;
        // Unregistered while `outcome` still exists; it goes out of scope with this block.
        gNetworkManager->unregistNetwork(outcome.get());
        if (!outcome->ok) {
            // The login's own verdict is the answer: the call needs the member it could not log in.
            print(*outcome);
            // Status 0 although the login failed, because an answer did come back; "ok": false in
            // the output tells the difference.
            return 0;
        }
    }

    auto outcome = std::make_shared<Outcome>();
    const bool replied =
        sendAndWait([&](const std::shared_ptr<NetworkProtocol>& d) { return op->send(args, d); }, outcome, operation);
    // Comes before the check of `replied`, so the listener is also withdrawn after a wait that ran
    // out.
    gNetworkManager->unregistNetwork(outcome.get());
    if (!replied) return kNothingSent;
    print(*outcome);
    gNetworkManager.reset();
    return 0;
}
