// The run loop: passes, TIMES, STOPAFT and retiring, end of file, the
// suspended mode and the results that end a run.
#include "run_fixture.h"

namespace rsf::test {
namespace {

class RunLoop : public RunFixture {
 protected:
  LabelEntry* label(StatementNode* target) {
    auto* l = static_cast<LabelEntry*>(kelgcore(sizeof(LabelEntry), 0, "lb"));
    l->node = target;
    return l;
  }
  // Statement n of the program is the labelled target of a GOTO or GOSUB.
  void jumpTo(StatementNode* from, StatementNode* target) { from->file = label(target); }
  // The DUMMY input as the primary input, as the file definitions make it.
  ffc* dummyInput() {
    ffc* f = file("DUMMR", kOpenInput);
    f->status = kStOpen | kStClosed | kStOpened;
    f->reclen = 80;
    f->rdwopts |= kRoPrimary;
    fileDefs.primaryInput = f;
    return f;
  }
  int run() {
    int rc = resolveProgram();
    EXPECT_EQ(0, rc);
    if (rc != 0) return rc;
    return runProgram();
  }
};

TEST_F(RunLoop, ProgramWithoutInputMakesOnePass) {
  StatementNode* w = stmt(kOpDummyWrite);
  EXPECT_EQ(0, run());
  EXPECT_EQ(1, w->execCount);
  EXPECT_EQ(0, retcd());
  EXPECT_FALSE(eojRequested);
  EXPECT_FALSE(abnormalEnd);
  EXPECT_EQ(80, rsGetBE(kRsUxlrecl));
}

TEST_F(RunLoop, TimesRepeatsOnTheSameRecord) {
  StatementNode* w = stmt(kOpDummyWrite);
  w->times = 3;
  StatementNode* after = stmt(kOpDummyWrite);
  run();
  EXPECT_EQ(3, w->execCount);
  EXPECT_EQ(1, after->execCount);
  EXPECT_FALSE(w->flags & kNfTimesActive);
}

TEST_F(RunLoop, GosubReturnsInReverseOrder) {
  // GOSUB A (TIMES 3) / EOJ / A: GOSUB B / W1 / RETURN / B: W2 / RETURN
  StatementNode* call = stmt(kOpGosub);
  call->times = 3;
  StatementNode* eoj = stmt(kOpEoj);
  StatementNode* a = stmt(kOpGosub);
  StatementNode* w1 = stmt(kOpDummyWrite);
  StatementNode* r1 = stmt(kOpReturn);
  StatementNode* w2 = stmt(kOpDummyWrite);
  StatementNode* r2 = stmt(kOpReturn);
  jumpTo(call, a);
  jumpTo(a, w2);
  run();
  EXPECT_EQ(3, call->execCount);
  EXPECT_EQ(3, a->execCount);
  EXPECT_EQ(3, w1->execCount);
  EXPECT_EQ(3, w2->execCount);
  EXPECT_EQ(3, r1->execCount);
  EXPECT_EQ(3, r2->execCount);
  EXPECT_EQ(1, eoj->execCount);
  EXPECT_TRUE(eojRequested);
  EXPECT_EQ(nullptr, returnTop);
}

TEST_F(RunLoop, ReturnWithoutGosubEndsWithALogicError) {
  stmt(kOpDummyWrite);
  stmt(kOpReturn);
  ASSERT_EQ(0, resolveProgram());
  EXPECT_EXIT(runProgram(), ::testing::ExitedWithCode(27010 & 0xFF), "Logic Error=27010  Selid=2");
}

TEST_F(RunLoop, SelfTargetingGotoRetiresInsteadOfLooping) {
  // L: W STOPAFT 2 / GOTO L: when W retires, the GOTO would jump to itself.
  StatementNode* w = stmt(kOpDummyWrite);
  w->stopAft = 2;
  StatementNode* go = stmt(kOpGoto);
  jumpTo(go, w);
  run();
  EXPECT_EQ(2, w->execCount);
  EXPECT_EQ(2, go->execCount);
  EXPECT_TRUE(w->flags & kNfRetired);
  EXPECT_TRUE(go->flags & kNfRetired);
}

TEST_F(RunLoop, RetiringTheOnlyThenStatementTakesItsCondition) {
  // IF A / THEN W STOPAFT 1 / X: W goes and with it the IF.
  setRecord("A");
  StatementNode* a = node(kKindIf, 1);
  a->op1 = field(1, 1);
  a->op2 = literal("A");
  StatementNode* w = node(kKindThen, kOpDummyWrite);
  w->stopAft = 1;
  StatementNode* x = stmt(kOpDummyWrite);
  ASSERT_EQ(0, resolveProgram());
  program.current = w;
  w->flags = 0;
  EXPECT_EQ(0, retireStatement());  // no input statement in the program
  EXPECT_EQ(x, program.firstExec);
  EXPECT_EQ(nullptr, x->prev);
  EXPECT_TRUE(w->flags & kNfRetired);
  EXPECT_EQ(1, retireStatement());  // already retired
  (void)a;
}

TEST_F(RunLoop, RetiringEveryThenStatementTakesTheCondition) {
  // IF P 1 = ' ' / THEN W1 STOPAFT 1 / THEN W2 STOPAFT 1 / X: once both
  // THEN statements are gone, so is the IF.
  StatementNode* a = node(kKindIf, 1);
  a->op1 = field(1, 1);
  a->op2 = literal(" ");
  StatementNode* w1 = node(kKindThen, kOpDummyWrite);
  w1->stopAft = 1;
  StatementNode* w2 = node(kKindThen, kOpDummyWrite);
  w2->stopAft = 1;
  StatementNode* x = stmt(kOpDummyWrite);
  run();
  EXPECT_EQ(1, w1->execCount);
  EXPECT_EQ(1, w2->execCount);
  EXPECT_EQ(1, x->execCount);
  EXPECT_EQ(x, program.firstExec);
  EXPECT_EQ(nullptr, x->prev);
  (void)a;
}

TEST_F(RunLoop, EndOfPrimaryInputWithoutEofTestEndsAtOnce) {
  ffc* in = dummyInput();
  StatementNode* r = stmt(kOpDummyRead);
  r->file = in;
  StatementNode* w = stmt(kOpDummyWrite);
  run();
  EXPECT_EQ(0, r->execCount);  // the read that found the end does not count
  EXPECT_EQ(0, w->execCount);
  EXPECT_TRUE(in->status & kStEndOfData);
  EXPECT_FALSE(eojRequested);
  EXPECT_EQ(0, retcd());
}

TEST_F(RunLoop, EndOfFileWithEofTestRunsThePass) {
  ffc* in = dummyInput();
  in->fill = '#';
  StatementNode* r = stmt(kOpDummyRead);
  r->file = in;
  StatementNode* eof = node(kKindIf, kCondEof);
  StatementNode* thenW = node(kKindThen, kOpDummyWrite);
  StatementNode* w = stmt(kOpDummyWrite);
  run();
  EXPECT_EQ(in, eof->file);
  EXPECT_TRUE(r->flags & kNfRetired);
  EXPECT_EQ(1, thenW->execCount);
  EXPECT_EQ(1, w->execCount);
  // The record area is the line buffer, cleared to the file's fill.
  EXPECT_EQ(cmw + kLineBuf, runNative.recordAddr);
  EXPECT_EQ(kLineBufLen, recordAreaSize());
  EXPECT_EQ(80, recordLength());
  EXPECT_EQ('#', cmw[kLineBuf + 100]);
}

TEST_F(RunLoop, SuspendWithoutStartEndsLikeEoj) {
  StatementNode* s = stmt(kOpSusp);
  StatementNode* w = stmt(kOpDummyWrite);
  run();
  EXPECT_EQ(1, s->execCount);
  EXPECT_EQ(0, w->execCount);
  EXPECT_TRUE(eojRequested);
}

TEST_F(RunLoop, CancelEndsAbnormally) {
  StatementNode* c = stmt(kOpCancel);
  StatementNode* w = stmt(kOpDummyWrite);
  EXPECT_EQ(513, run());
  EXPECT_EQ(44, retcd());
  EXPECT_TRUE(abnormalEnd);
  EXPECT_EQ(0, c->failCount);
  EXPECT_EQ(0, w->execCount);
  errnote(0);
}

TEST_F(RunLoop, SuspendedRunPassesOverStatementsUntilStart) {
  // READ DUMMY / W1 / START / W2: START's copy reads first; at the end of
  // the input nothing but the reads has run.
  ffc* in = dummyInput();
  StatementNode* r = stmt(kOpDummyRead);
  r->file = in;
  r->op4 = field(1, 0);
  fileDefs.primaryRead = r;
  StatementNode* w1 = stmt(kOpDummyWrite);
  StatementNode* start = stmt(kOpStart);
  StatementNode* w2 = stmt(kOpDummyWrite);
  run();
  ASSERT_NE(nullptr, program.startNode);
  EXPECT_EQ(0, w1->execCount);
  EXPECT_EQ(0, start->execCount);
  EXPECT_EQ(0, w2->execCount);
}

}  // namespace
}  // namespace rsf::test
