/*
 * Runs a table of situations through engineStartRefusal and checks the verdict: an empty string
 * lets the engine start, other text is the reason it stays off. A row pairs the facts about the
 * process with a fragment the reason must contain, or with nullptr where a start is expected.
 * Neighbouring rows differ in few facts, so a failing row points at the fact that was misjudged.
 */
#include <plektaro/ui/sponsor/engine_sandbox.h>

#include <gtest/gtest.h>

#include <array>

namespace plektaro::sponsor {

namespace {

// What the engine's start depends on, and what the program makes of it: start, or stay empty
// with a reason that names what the user can do.
TEST(EngineSandbox, AsRootTheEngineStartsOnlyWithItsSandboxTurnedOffAWayItHonours) {
    struct Case {
        const char* what;
        // In order: running as root, sandbox turned off by its own environment variable, flags
        // variable set, the text of those flags, and the program's arguments.
        SandboxFacts facts;
        const char* reasonHolds; // nullptr: the engine starts
    };
    const QStringList plain{"plektaro"};
    const QStringList noSandboxArgument{"plektaro", "--no-sandbox"};
    // Holds the same words as the next list in another order. With the flags variable unset, this
    // one lets root start and the other is refused, so position counts and not mere presence.
    const QStringList noSandboxEngineArgument{"plektaro", "--webEngineArgs", "--no-sandbox"};
    const QStringList noSandboxBeforeEngineArguments{"plektaro", "--no-sandbox", "--webEngineArgs"};
    // Several flags without the sandbox one, so the row that appends it also shows that it is
    // found at the end of a longer list.
    const QString flags = "--renderer-process-limit=1 --site-per-process --log-level=3";
    // clang-format off
    const std::array cases{
        Case{"an ordinary user",
             {false, false, true,  flags,                   plain},             nullptr},
        Case{"root",
             {true,  false, true,  flags,                   plain},             "QTWEBENGINE_DISABLE_SANDBOX=1"},
        Case{"root, sandbox off in the environment",
             {true,  true,  true,  flags,                   plain},             nullptr},
        Case{"root, --no-sandbox among the engine's flags",
             {true,  false, true,  flags + " --no-sandbox", plain},             nullptr},
        Case{"root, -no-sandbox=1 among the engine's flags",
             {true,  false, true,  "-no-sandbox=1",         plain},             nullptr},
        Case{"root, a flag that only starts like it",
             {true,  false, true,  "--no-sandboxing",       plain},             "QTWEBENGINE_DISABLE_SANDBOX=1"},
        // The engine reads the command line only while QTWEBENGINE_CHROMIUM_FLAGS is unset (the
        // program sets it), and then only what follows --webEngineArgs.
        Case{"root, --no-sandbox on the command line",
             {true,  false, true,  flags,                   noSandboxArgument}, "command line"},
        Case{"root, --no-sandbox after --webEngineArgs, flags in the environment",
             {true,  false, true,  flags,                   noSandboxEngineArgument}, "command line"},
        Case{"root, --no-sandbox on the command line, no flags in the environment",
             {true,  false, false, "",                      noSandboxArgument}, "QTWEBENGINE_DISABLE_SANDBOX=1"},
        Case{"root, --no-sandbox before --webEngineArgs, no flags in the environment",
             {true,  false, false, "",                      noSandboxBeforeEngineArguments}, "QTWEBENGINE_DISABLE_SANDBOX=1"},
        Case{"root, --no-sandbox after --webEngineArgs, no flags in the environment",
             {true,  false, false, "",                      noSandboxEngineArgument}, nullptr},
        Case{"root, --no-sandbox after --WEBENGINEARGS, no flags in the environment",
             {true,  false, false, "",                      {"plektaro", "--WEBENGINEARGS", "--no-sandbox"}}, nullptr},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString reason = engineStartRefusal(c.facts);
        // A start has no reason text, so the comparison with the empty string is the whole check
        // for such a row.
        if (!c.reasonHolds) {
            EXPECT_EQ(reason, QString());
            continue;
        }
        // Only a fragment is matched: the wording around it may change as long as the remedy or
        // the cause is still named.
        EXPECT_TRUE(reason.contains(QLatin1String(c.reasonHolds))) << reason.toStdString();
        EXPECT_FALSE(reason.contains('\n')) << "one line";
    }
}

} // namespace
} // namespace plektaro::sponsor
