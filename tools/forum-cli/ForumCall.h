#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class NetworkHeader;
class NetworkProtocol;

namespace forumcli {

enum class ArgKind { Text, OptionalText, Integer, Flag, Picture, OptionalPicture, OptionalList };

struct ArgSpec {
    std::string label;
    ArgKind kind;
};

// The arguments of one call as given on the command line (label=value).
class CallArgs {
public:
    explicit CallArgs(std::map<std::string, std::string> values) : values_(std::move(values)) {}
    const std::map<std::string, std::string>& values() const { return values_; }

private:
    std::map<std::string, std::string> values_;
};

// One forum operation the tool can send: its name, its arguments in selector order, and how to send it.
struct Operation {
    std::string name;
    std::vector<ArgSpec> args;
    std::function<std::shared_ptr<NetworkHeader>(const CallArgs&, const std::shared_ptr<NetworkProtocol>&)> send;
};

const std::vector<Operation>& operations();
const Operation* findOperation(const std::string& name);
// "name label [optional] ..." for the usage text.
std::string describe(const Operation& op);
// Checks the given labels against the operation: every required one present, none unknown, numbers and flags
// readable, pictures loadable. Answers the problem, or "" when the arguments are usable.
std::string validate(const Operation& op, const CallArgs& args);

} // namespace forumcli
