#pragma once

// The client program run as a user runs it from a shell: its exit status, what it printed on stdout and what on
// stderr.
#include "BuildPaths.h"
#include "support/Files.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace tarvel::test {

struct ClientCommandRun {
    int status = -1;
    std::string out, err;
    std::string both() const { return out + err; }
};

// Runs src/tarvel with `args`, `environment` ("NAME=value") added to the test's own; `work` holds its stderr.
inline ClientCommandRun runClientCommand(const std::vector<std::string>& args, const std::filesystem::path& work,
                                         const std::vector<std::string>& environment = {}) {
    auto quoted = [](const std::string& s) { return "'" + s + "'"; };
    std::string command = "env";
    for (auto& e : environment)
        command += " " + quoted(e);
    command += " " + quoted(std::string(TARVEL_BINARY_DIR) + "/src/tarvel");
    for (auto& a : args)
        command += " " + quoted(a);
    const auto errFile = work / "client.stderr";
    command += " 2>" + quoted(errFile.string());
    ClientCommandRun run;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        run.out.append(buf, n);
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.err = readFile(errFile);
    return run;
}

} // namespace tarvel::test
