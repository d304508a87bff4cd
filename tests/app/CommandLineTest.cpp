// The program's command line as a user meets it in a shell: --help, options it cannot take, and what the terminal
// shows against what the log file keeps.
#include "ClientCommand.h"
#include "support/Files.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using tarvel::test::runClientCommand;

// The data folder is named through TARVEL_HOME and never created by the test, so if it exists
// after the run the program started a client. Help counts as success: status 0, usage on stdout,
// stderr empty.
TEST(CommandLine, HelpPrintsTheUsageAndStartsNothing) {
    tarvel::test::TempHome work;
    const fs::path home = work.path() / "home";
    const auto run = runClientCommand({"--help"}, work.path(), {"TARVEL_HOME=" + home.string()});
    EXPECT_EQ(run.status, 0) << run.both();
    // rfind with position 0 can match only at the start, so a result of 0 means the output begins
    // with the usage line; anything printed before it fails.
    EXPECT_EQ(run.out.rfind("usage: tarvel", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("--verbose"), std::string::npos);
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(fs::exists(home)) << "no client started on the default data folder";
}

TEST(CommandLine, AWrongOrUnknownOptionSaysWhatAndShowsTheUsage) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // Each mistake must end with status 2, keep stdout empty and put its own message first on
    // stderr, with the usage somewhere after it.
    for (const Case& c : {Case{{"--bogus"}, "unknown option --bogus"}, Case{{"--home"}, "--home needs a value"},
                          Case{{"--headless", "--script"}, "--script needs a file"},
                          Case{{"--scale", "9"}, "--scale needs a number from 1 to 4, not 9"},
                          Case{{"--headless", "stray"}, "unexpected argument stray"}}) {
        tarvel::test::TempHome work;
        const fs::path home = work.path() / "home";
        const auto run = runClientCommand(c.args, work.path(), {"TARVEL_HOME=" + home.string()});
        EXPECT_EQ(run.status, 2) << c.says << ": " << run.both();
        EXPECT_EQ(run.err.rfind("tarvel: " + c.says + "\n", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("usage: tarvel"), std::string::npos) << c.says;
        EXPECT_EQ(run.out, "") << c.says;
        EXPECT_FALSE(fs::exists(home)) << c.says;
    }
}

// The terminal gets warnings and errors; the log file in the data folder keeps every line; --verbose or
// TARVEL_VERBOSE=1 puts every line on the terminal too.
TEST(CommandLine, TheTerminalShowsWarningsUnlessVerbose) {
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> environment;
        bool infoOnTerminal;
    };
    // The option and the variable each suffice alone for full output, and the last case shows that
    // the variable's value counts: 0 leaves the terminal as quiet as no variable at all.
    for (const Case& c : {Case{{}, {}, false}, Case{{"--verbose"}, {}, true}, Case{{}, {"TARVEL_VERBOSE=1"}, true},
                          Case{{}, {"TARVEL_VERBOSE=0"}, false}}) {
        tarvel::test::TempHome work;
        const fs::path home = work.path() / "home";
        const fs::path script = work.path() / "walk.script";
        std::ofstream(script) << "idle\n";
        // No forum answers at this address, which is what produces the warnings checked at the
        // end; the run must still finish with status 0.
        std::vector<std::string> args{"--home", home.string(), "--server", "http://127.0.0.1:9/", "--headless",
                                      "--script", script.string(), "--out", (work.path() / "out").string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto run = runClientCommand(args, work.path(), c.environment);
        // Names the case by its option, else by its variable, else by a dash.
        const std::string label = c.options.empty() ? (c.environment.empty() ? "-" : c.environment[0]) : c.options[0];
        ASSERT_EQ(run.status, 0) << label << ": " << run.both();
        const std::string file = tarvel::test::readFile(home / "tarvel.log");
        EXPECT_NE(file.find("[info]"), std::string::npos) << label;
        // Both sides are booleans, so this fails when info lines are missing from a verbose run
        // and also when they leak into a quiet one.
        EXPECT_EQ(run.err.find("[info]") != std::string::npos, c.infoOnTerminal) << label << ": " << run.err;
        // The unreachable forum's warnings show either way.
        EXPECT_NE(run.err.find("[warning]"), std::string::npos) << label << ": " << run.err;
    }
}

} // namespace
