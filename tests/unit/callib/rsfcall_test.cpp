/*
 * Checks rsfcall, which takes a routine name and a null-ended array of pointers: the source first,
 * then the targets to overwrite. Targets start out filled with marker bytes, so comparing a whole
 * target shows both what was written and where the copy stopped.
 */
#include "callib/rsfcall.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Takes an explicit length because the compared bytes need not end in a NUL.
std::string str(const unsigned char* p, size_t n) {
  return std::string(reinterpret_cast<const char*>(p), n);
}

TEST(RsfCall, DupStrCopiesTheTextWithoutItsNul) {
  unsigned char src[] = "ABC";
  unsigned char t1[] = "XXXXX";
  unsigned char t2[] = "XXXXX";
  unsigned char* args[] = {src, t1, t2, nullptr};
  EXPECT_EQ(247, rsfcall("DUPSTR", args));
  EXPECT_EQ("ABCXX", str(t1, 5));
  EXPECT_EQ("ABCXX", str(t2, 5));
  // Index 5 is the array's own terminator, so a copy running past the target's text would show
  // here.
  EXPECT_EQ('\0', t1[5]);
}

TEST(RsfCall, DupTwoAndBr14CopyTwoBytes) {
  for (const char* name : {"DUP2", "BR14"}) {
    SCOPED_TRACE(name);
    // There is no NUL here, so the copy must stop by count: QRS gives QR.
    unsigned char src[] = {'Q', 'R', 'S'};
    unsigned char t1[] = "XXXX";
    unsigned char t2[] = "YYYY";
    unsigned char* args[] = {src, t1, t2, nullptr};
    EXPECT_EQ(0, rsfcall(name, args));
    EXPECT_EQ("QRXX", str(t1, 4));
    EXPECT_EQ("QRYY", str(t2, 4));
  }
}

TEST(RsfCall, CallTestStoresTheFirstByte) {
  unsigned char src[] = "Q";
  unsigned char t[3][3] = {{'a', 'b', 'c'}, {'d', 'e', 'f'}, {'g', 'h', 'i'}};
  unsigned char* args[] = {src, t[0], t[1], t[2], nullptr};
  EXPECT_EQ(0, rsfcall("CALLTEST", args));
  EXPECT_EQ("Qbc", str(t[0], 3));
  EXPECT_EQ("Qef", str(t[1], 3));
  EXPECT_EQ("Qhi", str(t[2], 3));
}

TEST(RsfCall, UnknownNamesTouchNothing) {
  unsigned char src[] = "ABC";
  unsigned char t[] = "XXXXX";
  unsigned char* args[] = {src, t, nullptr};
  // Names must match in case and in full: neither the prefix CALL nor the longer DUPSTRX is
  // accepted.
  for (const char* name : {"dupstr", "Dup2", "BR15", "", "DUPSTRX", "CALL"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(-1, rsfcall(name, args));
    EXPECT_EQ("XXXXX", str(t, 5));
  }
  EXPECT_EQ(-1, rsfcall(nullptr, args));
}

// An empty list and a null list count alike; DUPSTR then returns 0 instead of 247.
TEST(RsfCall, NoArgumentsReturnZero) {
  unsigned char* none[] = {nullptr};
  for (const char* name : {"DUPSTR", "DUP2", "BR14", "CALLTEST"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(0, rsfcall(name, none));
    EXPECT_EQ(0, rsfcall(name, nullptr));
  }
  EXPECT_EQ(-1, rsfcall("NOPE", none));
}

TEST(RsfCall, SourceWithoutTargets) {
  unsigned char src[] = "ABC";
  unsigned char* args[] = {src, nullptr};
  // The 247 depends on a source being present, not on any target being written.
  EXPECT_EQ(247, rsfcall("DUPSTR", args));
  EXPECT_EQ(0, rsfcall("CALLTEST", args));
  EXPECT_EQ("ABC", str(src, 3));
}

}  // namespace
