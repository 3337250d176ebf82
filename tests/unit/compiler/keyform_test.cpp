// The keyed and addressed forms of READ: the node bits, the key or address
// operand and its conversion, the file's access and keep-open bits, STOPAFT
// for constant operands, and the errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/filedef.h"
#include "compiler/nodeprint.h"
#include "fio/ffc.h"
#include "model/fieldref.h"
#include "model/node.h"
#include "stmt_helpers.h"

namespace {

using namespace rsf;
using stmttest::compileText;

// Compiles READ and CAT statements that fetch by key, address or record number, and checks the
// three places that must agree: the bits and operand on program.current, the access and keep-open
// bits of the file, and the error code. SetUp resets the compiler, and the loops call it again
// because nearly every row names the same file X and would otherwise inherit its key position and
// access bits.
class KeyForms : public ::testing::Test {
 protected:
  void SetUp() override { stmttest::freshCompiler(); }
};

TEST_F(KeyForms, NodeBitsAndFileAccess) {
  struct Case {
    const char* stmt;
    unsigned char flags, cflags, rflags;
    uint8_t access, keepopen;
    int stopAft;
    int32_t arg;
  };
  const uint8_t both = kKoStart | kKoKeepOpen;
  // A constant operand cannot change between reads, and the direct forms then get a stop count of
  // 1; the START forms and operands taken from a field keep 0. START alone behaves as STARTKGE.
  // Starting by key sets only the start bit, whereas STARTRBA and STARTREC also keep the file
  // open. For field operands arg follows the written TYPE: B gives 0x22 and C gives 0x32.
  const Case cases[] = {
      {"READ X KEYPOS 5 KEYLEN 8 KEY 'ABC'", 0, kCfKeyEqual, 0, kAoKey, both, 1, 51},
      {"READ X KP 5 KL 8 KEQ 'ABC'", 0, kCfKeyEqual, 0, kAoKey, both, 1, 51},
      {"READ X RKP 4 KL 8 KGE 'ABC'", kNfKeyGe, 0, 0, kAoKey, both, 1, 51},
      {"READ X KP 1 KL 3 START 'ABC'", kNfKeyGe | kNfStartPos, 0, 0, kAoKey, kKoStart, 0, 51},
      {"READ X KP 1 KL 3 STARTKGE 'ABC'", kNfKeyGe | kNfStartPos, 0, 0, kAoKey, kKoStart, 0, 51},
      {"READ X KP 1 KL 3 STARTKEQ 'ABC'", kNfStartPos, kCfKeyEqual, 0, kAoKey, kKoStart, 0, 51},
      {"READ X KP 1 KL 3 KEY P 1 LEN 3", 0, kCfKeyEqual, 0, kAoKey, both, 0, 51},
      {"READ X RBA 100", 0, 0, kRfRba, kAoRba, both, 1, 0x42},       // a packed number
      {"READ X STARTRBA 100", kNfStartPos, 0, kRfRba, kAoRba, both, 0, 0x42},
      {"READ X REC 5", 0, 0, kRfRecNo, kAoRec, both, 1, 0x42},
      {"READ X ISN 5", 0, 0, kRfRecNo, kAoRec, both, 1, 0x42},
      {"READ X STARTREC 5", kNfStartPos, 0, kRfRecNo, kAoRec, both, 0, 0x42},
      {"READ X REC P 1 LEN 4 TYPE B", 0, 0, kRfRecNo, kAoRec, both, 0, 0x22},
      {"READ X RBA P 1 LEN 8 TYPE C", 0, 0, kRfRba, kAoRba, both, 0, 0x32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stmt);
    SetUp();
    ASSERT_EQ(0, compileText(c.stmt).error);
    const StatementNode* n = program.current;
    EXPECT_EQ(c.flags, n->flags);
    EXPECT_EQ(c.cflags, n->cflags);
    EXPECT_EQ(c.rflags, n->rflags);
    EXPECT_EQ(c.stopAft, n->stopAft);
    EXPECT_EQ(c.arg, n->arg);
    ASSERT_NE(nullptr, n->op2);
    const ffc* f = firstFile();
    // Compares the full value, so a keyed READ must not leave any other access bit on.
    EXPECT_EQ(c.access, f->accessopts);
    EXPECT_EQ(c.keepopen, f->keepopen);
  }
}

TEST_F(KeyForms, KeyOperandAndLength) {
  ASSERT_EQ(0, compileText("READ X KEYPOS 5 KEYLEN 8 KEY 'ABC'").error);
  const ffc* f = firstFile();
  EXPECT_EQ(4, f->keypos);  // counted from 1
  EXPECT_EQ(8, f->keylen);
  // The operand keeps the literal's own length of 3 and is not padded to the KEYLEN of 8.
  EXPECT_EQ("pos=19:0/02 len=1:3 type=3 lit=414243", formatFieldRef(program.current->op2));

  // A constant key longer than KEYLEN raises it.
  SetUp();
  // No KEYLEN is written, so the 10 comes entirely from the literal.
  ASSERT_EQ(0, compileText("READ Y RKP 0 KEY 'ABCDEFGHIJ'").error);
  EXPECT_EQ(10, firstFile()->keylen);
  EXPECT_EQ(0, firstFile()->keypos);

  SetUp();
  // The AT form puts the length first: 4 AT 11 means 4 bytes from position 11, stored as offset
  // 10.
  ASSERT_EQ(0, compileText("READ Z KP 1 KL 4 KGE 4 AT 11").error);
  EXPECT_EQ("pos=1:10 len=1:4", formatFieldRef(program.current->op2));
}

TEST_F(KeyForms, Errors) {
  struct Case {
    std::vector<std::string> stmts;
    int error;
  };
  // A negative RKP counts as no usable key position and gives the same 63 as a missing one. Once a
  // file is continued with CAT, both key and address access are refused with 110.
  const Case cases[] = {
      {{"READ X KEY 'ABC'"}, 63},                 // a plain file needs KEYPOS
      {{"READ X KGE 'ABC'"}, 63},
      {{"READ X RKP -1 KEY 'A'"}, 63},
      {{"READ X INDEXED KEYLEN 3 KEY 'ABC'"}, 0},  // an indexed file has its key
      {{"READ X INDEXED"}, 64},
      {{"READ A.DAT", "CAT B.DAT KEYPOS 1 KEYLEN 2 KEY 'AB'"}, 110},
      {{"READ A.DAT", "CAT B.DAT RBA 4"}, 110},
      {{"READ X RBA"}, 5},                        // no operand
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stmts.back());
    SetUp();
    int err = 0;
    // Each statement overwrites err, so only the last one is judged; an error in an earlier
    // statement would pass unnoticed here.
    for (const std::string& s : c.stmts) err = compileText(s).error;
    EXPECT_EQ(c.error, err);
  }
}

}  // namespace
