// The error boundary that both front ends run commands and start-up steps through: whatever a command throws
// becomes one message for the front end, and the session keeps what the command had done.
#include "core/command.h"

#include <gtest/gtest.h>

#include <functional>
#include <ios>
#include <new>

#include "core/errors.h"
#include "tests/support/scripted_ui.h"

namespace tonvale {
namespace {

struct Thrown {
    const char* name;
    std::function<void()> failure;
    std::string message;  // what the front end is shown
    bool whole = true;    // false: the message begins with it
};

const Thrown kThrown[] = {
    {"a file that failed", [] { throw IoError("ff.bin", "Input/output error"); }, "ff.bin: Input/output error"},
    {"an option's text", [] { throw ConvertError(ConvertError("abc"), "MinNumRing"); },
     "the \"Search for RITs with more than\" box: 'abc' is not a valid integer value"},
    {"a refused write", [] { throw RefusedError("a.srt and b.srt would share the bytes from 0010FF on"); },
     "a.srt and b.srt would share the bytes from 0010FF on"},
    {"too little memory", [] { throw std::bad_alloc(); }, "not enough memory to go on; the command was ended"},
    {"a stream's read error", [] { throw std::ios_base::failure("basic_filebuf::underflow error reading the file"); },
     "input/output error: basic_filebuf::underflow error reading the file",
     false},  // the library adds its error category's words
    {"anything else", [] { throw 42; }, "an unknown error ended the command"},
    {"a line break and a terminal control in a name", [] { throw IoError("a\n\x1B[2Jb", "No such file or directory"); },
     "a\\x0A\\x1B[2Jb: No such file or directory"},
};

TEST(ErrorBoundaryTest, EveryFailureBecomesOneMessageAndTheLogSoFarStays) {
    for (const Thrown& t : kThrown) {
        SCOPED_TRACE(t.name);
        testing::ScriptedUi ui;
        Session session;
        session.menu.analyze = false;
        const Outcome outcome = RunCommand(session, ui, [&](Session& s, Ui&) {
            s.log.Add("the first step");
            t.failure();
            return Outcome::Done;
        });
        EXPECT_EQ(outcome, Outcome::Failed);
        ASSERT_EQ(ui.errors.size(), 1u);
        if (t.whole)
            EXPECT_EQ(ui.errors[0], t.message);
        else
            EXPECT_TRUE(ui.errors[0].starts_with(t.message)) << ui.errors[0];
        EXPECT_EQ(session.log.Lines(), std::vector<std::string>{"the first step"});
        EXPECT_TRUE(session.menu.analyze) << "the shell is back to idle";

        testing::ScriptedUi stepUi;
        EXPECT_FALSE(RunStep(stepUi, t.failure));
        EXPECT_EQ(stepUi.errors, ui.errors);
    }
}

// Records whether the shell looked busy when an error was shown.
class ErrorWatchingUi : public testing::ScriptedUi {
public:
    explicit ErrorWatchingUi(const Session& session) : session_(session) {}
    void ShowError(const std::string& message) override {
        busyAtError.push_back(!session_.menu.compress && !session_.menu.analyze && !session_.menu.quit);
        ScriptedUi::ShowError(message);
    }
    std::vector<bool> busyAtError;

private:
    const Session& session_;
};

TEST(IdleOnReturnTest, EveryReturnEndsIdleAndAnErrorIsShownWhileBusy) {
    struct Ending {
        const char* name;
        bool keepCompressDisabled;
        bool fails;
        bool compressAfter;
    };
    for (const Ending& e :
         {Ending{"a return", false, false, true}, Ending{"a return that keeps compress disabled", true, false, false},
          Ending{"an error", false, true, true}}) {
        SCOPED_TRACE(e.name);
        Session session;
        session.WorkDir = "work";
        session.progress.position = 7;
        ErrorWatchingUi ui(session);
        (void)RunCommand(session, ui, [&](Session& s, Ui&) {
            const IdleOnReturn idle(s);
            SetBusy(s);
            s.keepCompressDisabled = e.keepCompressDisabled;
            if (e.fails) throw IoError("ff.bin", "Input/output error");
            return Outcome::Done;
        });
        EXPECT_EQ(ui.busyAtError, e.fails ? std::vector<bool>{true} : std::vector<bool>{});
        EXPECT_EQ(session.menu.compress, e.compressAfter);
        EXPECT_TRUE(session.menu.analyze && session.menu.quit);
        EXPECT_EQ(session.progress.position, 0);
        EXPECT_FALSE(session.keepCompressDisabled) << "it holds for one return only";
    }
}

}  // namespace
}  // namespace tonvale
