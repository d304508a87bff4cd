/*
 * Reads the sending switch from the settings and keeps finished compositions in one process-wide
 * list behind a mutex.
 */
#include "Platform/Device/MessageComposeModel.h"

#include "Platform/Foundation/Settings.h"

#include <mutex>

namespace {
std::mutex gMutex;
std::vector<MessageComposeModel::Record> gRecords;
} // namespace

bool MessageComposeModel::canSendText() {
    std::string v = tarvel::Settings::shared().string("canSendText", "1");
    // The match is exact: "no" turns sending off, but "False" leaves it on.
    return !(v == "0" || v == "false" || v == "NO" || v == "no");
}

MessageComposeResult MessageComposeModel::finish(MessageComposeResult result) const {
    std::lock_guard lock(gMutex);
    // Copies the fields, so later edits to the model leave the record unchanged.
    gRecords.push_back({body, recipients, result});
    return result;
}

std::vector<MessageComposeModel::Record> MessageComposeModel::records() {
    std::lock_guard lock(gMutex);
    return gRecords;
}

void MessageComposeModel::resetRecords() {
    std::lock_guard lock(gMutex);
    gRecords.clear();
}
