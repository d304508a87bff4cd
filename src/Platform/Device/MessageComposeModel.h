#pragma once

#include <string>
#include <vector>

enum class MessageComposeResult { Cancelled = 0, Sent = 1, Failed = 2 };

// What the SMS composer screen would send, without the screen: the body and recipients it was given and how it
// ended. No message ever leaves the machine; every finished composition is recorded for tests.
class MessageComposeModel {
public:
    struct Record {
        std::string body;
        std::vector<std::string> recipients;
        MessageComposeResult result;
    };

    // The setting "canSendText" ("0" or "false" turns it off); on by default.
    static bool canSendText();

    std::string body;
    std::vector<std::string> recipients;

    // Records the outcome and answers it, so the screen can hand it to its delegate.
    MessageComposeResult finish(MessageComposeResult result) const;

    static std::vector<Record> records();
    static void resetRecords();
};
