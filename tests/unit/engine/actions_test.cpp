// Action statements: CALL and its parameter checks, SYSTEM, START, LOG
// CLEAR, LOG REPLY and a print after an unrelated pending error.
#include <cstdio>
#include <unistd.h>

#include "run_fixture.h"

namespace rsf::test {
namespace {

class Actions : public RunFixture {
 protected:
  // CALL name with the given parameters, as the statement compiler leaves it.
  StatementNode* call(const char* name, std::vector<FieldRef*> parms) {
    StatementNode* s = stmt(kOpCall);
    ffc* routine = file(name, kOpenCall);
    s->file = routine;
    for (size_t i = 0; i + 1 < parms.size(); ++i) parms[i]->next = parms[i + 1];
    s->op4 = parms.empty() ? nullptr : parms[0];
    s->arg = int32_t(parms.size());
    return s;
  }
  ExecResult exec(StatementNode* s) {
    program.current = s;
    return actionExecute();
  }
  std::string rec(int32_t pos, int32_t len) const {
    return std::string(reinterpret_cast<const char*>(record_.data()) + pos - 1, size_t(len));
  }
};

TEST_F(Actions, CallDupstrCopiesAndRaisesTheReturnCode) {
  rsSetBE(kRsRetcd, 0);
  setRecord(std::string("ABC\0XXXXX.XXXXX", 15), 80);
  StatementNode* s = call("DUPSTR", {field(1, 1), field(5, 1), field(11, 1)});
  EXPECT_EQ(ExecResult::Done, exec(s));
  EXPECT_EQ("ABCXX.ABCXX", rec(5, 11));
  EXPECT_EQ(247, retcd());
}

TEST_F(Actions, CallParametersMustHoldWhatTheRoutineCopies) {
  struct Case {
    const char* name;
    std::string record;
    std::vector<std::pair<int32_t, bool>> parms;  // position, or a literal "Q" when false
    int error;
  };
  const Case cases[] = {
      // The source text has no NUL inside the record area.
      {"DUPSTR", std::string(80, 'A'), {{1, true}, {40, true}}, 547},
      // The target at the end of the area cannot take three bytes.
      {"DUPSTR", std::string("ABC\0", 4) + std::string(76, '.'), {{1, true}, {79, true}}, 547},
      // DUP2 needs two source bytes; the literal has one.
      {"DUP2", std::string(80, '.'), {{0, false}, {1, true}}, 547},
      // And two bytes in every target.
      {"BR14", std::string(80, '.'), {{1, true}, {80, true}}, 547},
      // A name the library does not know.
      {"NOSUCH", std::string(80, '.'), {{1, true}}, 567},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    rsSetBE(kRsRetcd, 0);
    setRecord(c.record, 80);
    std::vector<FieldRef*> parms;
    for (const auto& [pos, isField] : c.parms) parms.push_back(isField ? field(pos, 1) : literal("Q"));
    StatementNode* s = call(c.name, parms);
    EXPECT_EQ(ExecResult::Failed, exec(s));
    EXPECT_EQ(c.error, pendingError());
    EXPECT_EQ(c.record, rec(1, 80));  // nothing was written
    errnote(0);
  }
}

TEST_F(Actions, CallWithALiteralSourceAndCountMismatch) {
  rsSetBE(kRsRetcd, 0);
  setRecord(std::string(20, '.'), 80);
  StatementNode* s = call("CALLTEST", {literal("Q"), field(3, 1), field(7, 1)});
  EXPECT_EQ(ExecResult::Done, exec(s));
  EXPECT_EQ("..Q...Q...", rec(1, 10));
  EXPECT_EQ(0, retcd());

  s->arg = 2;
  EXPECT_EQ(ExecResult::Failed, exec(s));
  EXPECT_EQ(547, pendingError());
  errnote(0);
}

TEST_F(Actions, SystemSetsRetcmsOnly) {
  rsSetBE(kRsRetcd, 0);
  setRecord("exit 3   ", 80);
  StatementNode* s = stmt(kOpSystem);
  s->op4 = field(1, 9);  // the trailing blanks reach the shell too
  EXPECT_EQ(ExecResult::Done, exec(s));
  EXPECT_EQ(3, rsGetBE(kRsRetcms));
  EXPECT_EQ(0, retcd());
  EXPECT_EQ("exit 3   ", rec(1, 9));
}

TEST_F(Actions, StartInNormalFlowTakesItsCountBack) {
  StatementNode* s = stmt(kOpStart);
  s->execCount = 1;
  EXPECT_EQ(ExecResult::Done, exec(s));
  EXPECT_EQ(0, s->execCount);
  runMode = kModeSuspended;
  s->execCount = 1;
  EXPECT_EQ(ExecResult::Done, exec(s));
  EXPECT_EQ(1, s->execCount);
  EXPECT_EQ(kModeNormal, runMode);
}

// Once a retire has left the program without input or output, the pass
// runs to its end and the run stops: neither START nor SUSP revives it.
TEST_F(Actions, StartAndSuspLeaveAnEndingRunEnding) {
  StatementNode* start = stmt(kOpStart);
  start->execCount = 1;
  runMode = kModeEnding;
  EXPECT_EQ(ExecResult::Done, exec(start));
  EXPECT_EQ(kModeEnding, runMode);
  EXPECT_EQ(0, start->execCount);  // normal flow: not counted

  StatementNode copy{};
  program.startNode = &copy;
  EXPECT_EQ(ExecResult::ResumeAlt, exec(stmt(kOpSusp)));
  EXPECT_EQ(kModeEnding, runMode);
  runMode = kModeNormal;
  EXPECT_EQ(ExecResult::ResumeAlt, exec(stmt(kOpSusp)));
  EXPECT_EQ(kModeSuspended, runMode);
  program.startNode = nullptr;
}

TEST_F(Actions, LogClearAndPrintAfterAnEarlierError) {
  char name[] = "/tmp/rsf_actions_XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  lstSetName(name);
  setRecord("HELLO", 80);
  StatementNode* clear = stmt(kOpLog);
  clear->flags = kNfLogClear;
  clear->op4 = field(1, 5);
  EXPECT_EQ(ExecResult::Done, exec(clear));

  // An error a condition left pending does not end the run at the next print.
  errnote(901);
  StatementNode* p = stmt(kOpPrint);
  p->subcode = 17;
  p->op4 = field(1, 5);
  EXPECT_EQ(ExecResult::Done, exec(p));
  lstprint(nullptr, kPtClose, 0);
  errnote(0);
  std::remove(name);
}

// The answer goes into the REPLY field (op2), never past it and never longer
// than the text shown (op4); UXREPLYL counts what was stored.
TEST_F(Actions, LogReplyFillsTheReplyFieldOnly) {
  struct Case {
    FieldRef* shown;
    const char* answer;
    const char* recordAfter;  // positions 1-20
    int32_t stored;
  };
  const Case cases[] = {
      // 15 shown, a 6-byte field: six characters, the rest of the record kept.
      {field(1, 15), "ANSWERXYZ\n", "ANSWERSTUVWXYZ012345", 6},
      // 2 shown: two characters, the field's other bytes blank.
      {literal("Q?"), "ANSWERXYZ\n", "AN    STUVWXYZ012345", 2},
      // A short answer at the end of input.
      {field(1, 15), "OK", "OK    STUVWXYZ012345", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    setRecord("MNOPQRSTUVWXYZ012345", 80);
    std::FILE* console = fmemopen(const_cast<char*>(c.answer), std::strlen(c.answer), "r");
    ASSERT_NE(nullptr, console);
    lstSetConsole(console);
    StatementNode* s = stmt(kOpLog);
    s->subcode = kPtText;
    s->op4 = c.shown;
    s->op2 = field(1, 6);
    EXPECT_EQ(ExecResult::Done, exec(s));
    EXPECT_EQ(c.recordAfter, rec(1, 20));
    EXPECT_EQ(c.stored, rsGetBE(kRsUxreplyl));
    lstSetConsole(nullptr);
    std::fclose(console);
  }
}

}  // namespace
}  // namespace rsf::test
