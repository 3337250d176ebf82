// Program resolution: IF/THEN/ELSE/AND/OR linking, START, the check and
// label passes, the work area and the file defaults.
#include <map>

#include "run_fixture.h"

namespace rsf::test {
namespace {

// Builds small programs from named nodes, resolves them and renders the resulting links as text,
// so a whole control flow is compared as one string. names_ is keyed by node address and therefore
// only fits the program built since the last reset.
class Resolve : public RunFixture {
 protected:
  // A named node: statements are DUMMY writes (an output statement that
  // does nothing), conditions compare nothing.
  StatementNode* named(const std::string& name, NodeKind kind) {
    // Relies on the condition kinds being numbered from kKindIf upward, above the statement kinds;
    // links() makes the same split when it decides whether to print a false successor.
    StatementNode* n = kind >= kKindIf ? node(kind, 1) : node(kind, kOpDummyWrite);
    names_[n] = name;
    return n;
  }
  // The end node was never registered in names_, so it is tested before the lookup. A "?" means a
  // link leads to a node that named() did not make.
  std::string nameOf(const StatementNode* n) {
    if (n == nullptr) return "-";
    if (n == program.endNode) return "end";
    auto it = names_.find(n);
    return it == names_.end() ? "?" : it->second;
  }
  // "A:T=S1,F=S3 S1:T=S2 ..." for every named node, in source order;
  // statements show only their true successor.
  std::string links() {
    std::string out;
    // Follows next, the source order, not the resolved links, so a node appears even if no path
    // reaches it.
    for (StatementNode* n = program.head; n != nullptr && n != program.endNode; n = n->next) {
      if (!out.empty()) out += ' ';
      out += nameOf(n) + ":T=" + nameOf(n->nextTrue);
      if (n->kind >= kKindIf) out += ",F=" + nameOf(n->nextFalse);
    }
    return out;
  }
  // A GOTO carries its label entry in the file field until resolveProgram() replaces it with the
  // target node. A null target stands for a label that names nothing.
  LabelEntry* label(StatementNode* target) {
    auto* l = static_cast<LabelEntry*>(kelgcore(sizeof(LabelEntry), 0, "lb"));
    l->node = target;
    return l;
  }
  std::map<const StatementNode*, std::string> names_;
};

TEST_F(Resolve, LinksIfThenElseStructures) {
  struct Case {
    std::vector<std::pair<std::string, NodeKind>> program;
    const char* links;
  };
  // In the first case a true A runs S1 and S2, then S2 jumps over the ELSE to S4, while a false A
  // goes to S3. In the second, the first ELSE belongs to the inner condition B and the next one to
  // A. AND binds tighter than OR: the third case is A or (B and C), the fourth (A and B) or C, so
  // there a false A goes straight to C.
  const Case cases[] = {
      {{{"A", kKindIf}, {"S1", kKindThen}, {"S2", kKindThen}, {"S3", kKindElse}, {"S4", kKindPlain}},
       "A:T=S1,F=S3 S1:T=S2 S2:T=S4 S3:T=S4 S4:T=end"},
      {{{"A", kKindIf}, {"B", kKindThenIf}, {"S1", kKindThen}, {"S2", kKindElse}, {"S3", kKindElse},
        {"S4", kKindPlain}},
       "A:T=B,F=S3 B:T=S1,F=S2 S1:T=S4 S2:T=S4 S3:T=S4 S4:T=end"},
      {{{"A", kKindIf}, {"B", kKindOr}, {"C", kKindAnd}, {"S1", kKindThen}, {"S2", kKindPlain}},
       "A:T=S1,F=B B:T=C,F=S2 C:T=S1,F=S2 S1:T=S2 S2:T=end"},
      {{{"A", kKindIf}, {"B", kKindAnd}, {"C", kKindOr}, {"S1", kKindThen}, {"S2", kKindPlain}},
       "A:T=B,F=C B:T=S1,F=C C:T=S1,F=S2 S1:T=S2 S2:T=end"},
      {{{"A", kKindIf}, {"S1", kKindThen}, {"B", kKindElseIf}, {"S2", kKindThen}, {"S3", kKindPlain}},
       "A:T=S1,F=B S1:T=S3 B:T=S2,F=S3 S2:T=S3 S3:T=end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.links);
    // Each case needs an empty program, so the fixture is set up again; the old names must go too,
    // because their keys are nodes of the previous program.
    SetUp();
    names_.clear();
    for (const auto& [name, kind] : c.program) named(name, kind);
    ASSERT_EQ(0, resolveProgram());
    EXPECT_EQ(c.links, links());
    EXPECT_EQ(program.head, program.firstExec);
    EXPECT_EQ(kKindEmpty, program.endNode->kind);
    EXPECT_EQ(nullptr, program.endNode->next);
  }
}

// S2 uses up the only open IF, which leaves none for S3.
TEST_F(Resolve, ElseWithoutIfIs521) {
  named("A", kKindIf);
  named("S1", kKindThen);
  named("S2", kKindElse);
  named("S3", kKindElse);
  EXPECT_EQ(521, resolveProgram());
}

// The only statement jumps back to its own condition, so no path does any work.
TEST_F(Resolve, NothingToDoIs524) {
  StatementNode* a = node(kKindIf, 1);
  StatementNode* go = node(kKindThen, kOpGoto);
  go->file = label(a);
  EXPECT_EQ(524, resolveProgram());
  // 52 is the value set by the fixture; a successful resolution leaves 48, as LabelsAndGg checks.
  EXPECT_EQ(52, retcd());  // the run was never made ready
}

TEST_F(Resolve, EofTestWithoutFileIs523) {
  node(kKindIf, kCondEof);
  node(kKindThen, kOpDummyWrite);
  EXPECT_EQ(523, resolveProgram());
}

// The condition names no file itself. It gets the primary input, a flag records that this was a
// default, and the file is marked as having its end tested.
TEST_F(Resolve, EofTestTakesThePrimaryInput) {
  ffc* in = file("IN", kOpenInput);
  in->fileopts |= kFoDefer;
  fileDefs.primaryInput = in;
  StatementNode* read = stmt(kOpRead);
  read->file = in;
  read->op4 = field(1, 0);
  StatementNode* eof = node(kKindIf, kCondEof);
  node(kKindThen, kOpDummyWrite);
  fileDefs.primaryRead = read;
  ASSERT_EQ(0, resolveProgram());
  EXPECT_EQ(in, eof->file);
  EXPECT_TRUE(eof->cflags & kCfFileDefaulted);
  EXPECT_TRUE(in->status & kStEofTested);
}

TEST_F(Resolve, LabelsAndGg) {
  StatementNode* target = stmt(kOpDummyWrite);
  StatementNode* go = stmt(kOpGoto);
  go->file = label(target);
  // With no READ in the program to go back to, this jump resolves to the end node.
  StatementNode* gg = stmt(kOpGotoGet);
  ASSERT_EQ(0, resolveProgram());
  EXPECT_EQ(target, go->file);
  EXPECT_EQ(program.endNode, gg->file);
  EXPECT_EQ(48, retcd());
}

TEST_F(Resolve, LabelThatNamesNothingIs522) {
  stmt(kOpDummyWrite);
  StatementNode* go = stmt(kOpGoto);
  go->file = label(nullptr);
  EXPECT_EQ(522, resolveProgram());
}

TEST_F(Resolve, WorkAreaWithGuard) {
  stmt(kOpDummyWrite);
  ASSERT_EQ(0, resolveProgram());
  ASSERT_NE(nullptr, workAreaBlock);
  EXPECT_EQ(80, workAreaLen);
  // The text has 15 characters; the 16th byte compared is its terminating zero.
  EXPECT_EQ(0, std::memcmp(workAreaBlock + 80, "<<WORKLEN end<<", 16));
  EXPECT_EQ(workAreaBlock, runNative.recordAddr);
  EXPECT_EQ(80, recordAreaSize());
  EXPECT_EQ(80, recordLength());
  EXPECT_EQ(nullptr, runNative.workArea);  // no WORKLEN given
  EXPECT_EQ(' ', workAreaBlock[0]);
}

// With a length given, the block is also published as runNative.workArea. Byte 199 is the last
// filled one and the guard starts right behind it at 200.
TEST_F(Resolve, WorkLenGivesItsOwnArea) {
  rsSetNative(kRsWorkLen, 200);
  rsByte(kRsWorkFill) = '*';
  stmt(kOpDummyWrite);
  ASSERT_EQ(0, resolveProgram());
  EXPECT_EQ(200, workAreaLen);
  EXPECT_EQ(workAreaBlock, runNative.workArea);
  EXPECT_EQ('*', workAreaBlock[199]);
  EXPECT_EQ(0, std::memcmp(workAreaBlock + 200, "<<WORKLEN end<<", 16));
}

TEST_F(Resolve, PointerTablesHaveTheEndMarker) {
  pointerNumber("X", 1);
  stmt(kOpDummyWrite);
  ASSERT_EQ(0, resolveProgram());
  // Three names need tables of four entries: index 2 is the last pointer, still unset with value 0
  // and a blank state, and index 3 holds the marker.
  ASSERT_EQ(3, pointers.count);
  EXPECT_EQ(0xEEEE, pointers.values[3]);
  EXPECT_EQ(0, pointers.values[2]);
  EXPECT_EQ(' ', pointers.states[2]);
  EXPECT_EQ(0, pointers.states[3]);
}

class ResolveStart : public Resolve {
 protected:
  void SetUp() override {
    Resolve::SetUp();
    in_ = file("IN", kOpenInput);
    in_->fileopts |= kFoDefer;
    in_->rdwopts |= kRoPrimary;
    fileDefs.primaryInput = in_;
  }
  // Turns a named statement into the primary READ. It must be registered in fileDefs as well,
  // since START works from that entry.
  StatementNode* read(int32_t intoPos) {
    StatementNode* r = named("READ", kKindPlain);
    r->opcode = kOpRead;
    r->file = in_;
    r->op4 = field(intoPos, 0);
    fileDefs.primaryRead = r;
    return r;
  }
  ffc* in_ = nullptr;
};

TEST_F(ResolveStart, CopiesThePrimaryReadToTheHead) {
  StatementNode* r = read(1);
  StatementNode* a = named("A", kKindIf);
  StatementNode* start = named("START", kKindThen);
  start->opcode = kOpStart;
  StatementNode* w = named("W", kKindPlain);
  ASSERT_EQ(0, resolveProgram());
  StatementNode* copy = program.startNode;
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(copy, program.head);
  EXPECT_EQ(r, copy->next);
  // Execution begins at the original READ; the unnumbered copy stands before it, reachable through
  // startNode.
  EXPECT_EQ(r, program.firstExec);
  EXPECT_EQ(0, copy->selid);
  EXPECT_EQ(kOpRead, copy->opcode);
  EXPECT_EQ(in_, copy->file);
  // In the suspended run a false A waits for the next record.
  EXPECT_EQ(a, copy->nextTrue);
  EXPECT_EQ(a, copy->nextAlt);
  // nextAlt holds the links for the suspended run: a false A and the statement after START both
  // lead to the end node.
  EXPECT_EQ(program.endNode, a->nextAlt);
  EXPECT_EQ(program.endNode, w->nextAlt);
  EXPECT_EQ(a, r->nextAlt);
  EXPECT_EQ(kModeSuspended, runMode);
}

// Only the last term of an OR may give up on the record, so A's alternative is B and B's is the
// end node.
TEST_F(ResolveStart, StartAfterOrKeepsTheOrTest) {
  read(1);
  StatementNode* a = named("A", kKindIf);
  StatementNode* b = named("B", kKindOr);
  StatementNode* start = named("START", kKindThen);
  start->opcode = kOpStart;
  named("W", kKindPlain);
  ASSERT_EQ(0, resolveProgram());
  EXPECT_EQ(b, a->nextAlt);  // A false still tests B
  EXPECT_EQ(program.endNode, b->nextAlt);
}

// The other START programs read into position 1; position 5 of a work area is refused.
TEST_F(ResolveStart, ReadIntoALaterPositionIs50) {
  rsSetNative(kRsWorkLen, 100);
  read(5);
  StatementNode* start = named("START", kKindPlain);
  start->opcode = kOpStart;
  EXPECT_EQ(50, resolveProgram());
}

TEST(PrepareFile, Defaults) {
  struct Case {
    uint8_t opentype;
    int32_t lrecl, blksize;
    uint8_t recfm;
    // expected
    uint8_t wantRecfm;
    int32_t wantLrecl, wantBlksize;
  };
  // Without a format, a record length gives F and no length gives U. The default block size of
  // 2048 is filled in only where the record length is 0.
  const Case cases[] = {
      {kOpenInput, 0, 0, 0, kRecfmU, 0, 2048},
      {kOpenInput, 80, 0, 0, kRecfmF, 80, 0},
      {kOpenInput, 0, 0, kRecfmV, kRecfmV, 0, 2048},
      {kOpenOutput, 80, 0, 0, kRecfmF, 80, 0},
      {kOpenOutput, 0, 0, 0, kRecfmU, 0, 2048},  // no primary input
  };
  unsigned char block[kCmwSize] = {};
  // The run-state accessors work through cmw, so it is set before them. It points to a local array
  // and must be null again before the test returns.
  cmw = block;
  rsSetNative(kRsDefaultBlksize, 2048);
  rsByte(kRsFileDefaults) = kDefaultNoRdw;
  fileDefs = FileDefState{};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.opentype) + " " + std::to_string(c.lrecl));
    ffc f;
    f.opentype = c.opentype;
    f.lrecl = c.lrecl;
    f.blksize = c.blksize;
    f.recfm = c.recfm;
    f.eollen = 2;
    prepareFile(&f);
    EXPECT_EQ(c.wantRecfm, f.recfm);
    EXPECT_EQ(c.wantLrecl, f.lrecl);
    EXPECT_EQ(c.wantBlksize, f.blksize);
    EXPECT_TRUE(f.rdwopts & kRoNoRdw);
  }
  cmw = nullptr;
}

TEST(PrepareFile, OutputFollowsThePrimaryInput) {
  unsigned char block[kCmwSize] = {};
  cmw = block;
  rsSetNative(kRsDefaultBlksize, 2048);
  ffc in;
  in.opentype = kOpenInput;
  in.recfm = kRecfmU;
  in.lrecl = 120;
  in.blksize = 4096;
  in.eollen = 2;
  fileDefs = FileDefState{};
  fileDefs.primaryInput = &in;
  ffc out;
  out.opentype = kOpenOutput;
  out.eollen = 1;  // EOL LF
  prepareFile(&out);
  EXPECT_EQ(kRecfmU, out.recfm);
  // 120 + 2 - 1 = 121, so record length plus line end stays at 122.
  EXPECT_EQ(121, out.lrecl);  // the same text with a shorter line end
  EXPECT_EQ(4096, out.blksize);
  // primaryInput points to a local record, so it is cleared before that goes out of scope.
  fileDefs = FileDefState{};
  cmw = nullptr;
}

TEST(PrepareFile, RdwKeptMovesTheKeyAndTabsNeedWorkLen) {
  unsigned char block[kCmwSize] = {};
  cmw = block;
  rsSetNative(kRsDefaultBlksize, 2048);
  fileDefs = FileDefState{};
  errnote(0);
  ffc v;
  v.opentype = kOpenInput;
  v.recfm = kRecfmV;
  v.dwlen = 4;
  v.keypos = 10;
  v.rdwopts = kRoRdwKept;
  prepareFile(&v);
  // The 4-byte RDW stays in front of the data, so key position 10 becomes 14.
  EXPECT_EQ(14, v.keypos);

  ffc f;
  f.opentype = kOpenInput;
  f.lrecl = 80;
  f.tabs = 8;
  prepareFile(&f);
  EXPECT_EQ(0, f.tabs);  // TABS only act on line input
  EXPECT_EQ(0, pendingError());

  // Without a record length the format becomes U, so TABS stays in force, and with WORKLEN zero in
  // this block that is error 578.
  ffc u;
  u.opentype = kOpenInput;
  u.tabs = 8;
  prepareFile(&u);
  EXPECT_EQ(578, pendingError());
  errnote(0);
  cmw = nullptr;
}

}  // namespace
}  // namespace rsf::test
