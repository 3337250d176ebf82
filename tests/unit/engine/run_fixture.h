// A ready process state for the resolution, run-loop, condition and action
// tests: a fresh cmw with its run-state start values, empty program and
// file lists, the built-in pointer names, and helpers that build statement
// nodes and operands by hand, so each test shows the program it runs.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/filedef.h"
#include "compiler/statement.h"
#include "compiler/symbols.h"
#include "core/reset.h"
#include "core/storage.h"
#include "engine/actions.h"
#include "engine/condeval.h"
#include "engine/ioexec.h"
#include "engine/lendisp.h"
#include "engine/resolve.h"
#include "engine/runloop.h"
#include "fio/ffc.h"
#include "listing/listing.h"
#include "model/cmw.h"
#include "model/fieldref.h"
#include "model/node.h"
#include "model/errors.h"

namespace rsf::test {

class RunFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    resetProcessState();
    lastFile_ = nullptr;  // the reset gave the file records back
    cmw = static_cast<unsigned char*>(kelgcore(kCmwSize, ' ', "cmw"));
    std::memset(cmw + kRunState, 0, kCmwSize - kRunState);
    rsSetBE(kRsRetcd, 52);
    rsByte(kRsWorkFill) = ' ';
    rsByte(kRsDefaultFill) = ' ';
    rsByte(kRsFileDefaults) = kDefaultNoRdw;
    rsSetNative(kRsDefaultBlksize, 2048);
    initPointerNames();
  }

  // A statement or condition node of the given kind and opcode, appended to
  // the program list. Statements are numbered 1, 2, ... in order.
  StatementNode* node(NodeKind kind, unsigned char opcode) {
    StatementNode* n = newStatementNode();
    n->kind = kind;
    n->opcode = opcode;
    n->padChar = ' ';
    if (kind >= kKindPlain && kind <= kKindElse) n->selid = ++stmtNumber_;
    return n;
  }
  StatementNode* stmt(unsigned char opcode) { return node(kKindPlain, opcode); }

  // POS p LEN n of the current record.
  static FieldRef* field(int32_t pos, int32_t len) {
    FieldRef* f = nullptr;
    fieldAlloc(&f);
    f->posKind = kPosConst;
    f->posValue = pos - 1;
    f->lenKind = kLenConst;
    f->lenValue = len;
    return f;
  }
  // A character literal of the given bytes (its buffer is zero-terminated).
  static FieldRef* literal(const std::string& bytes) {
    FieldRef* f = nullptr;
    fieldAlloc(&f);
    auto* buf = static_cast<unsigned char*>(kelgcore(int32_t(bytes.size()) + 1, 0, "lit"));
    std::memcpy(buf, bytes.data(), bytes.size());
    f->posKind = kPosAbsolute;
    f->posFlags = kFrAbsolute;
    f->lenKind = kLenConst;
    f->lenValue = int32_t(bytes.size());
    f->length = int32_t(bytes.size());
    f->address = buf;
    f->dataType = kTypeChar;
    return f;
  }
  // An immediate number, used as a 4-byte binary value.
  static FieldRef* immediate(int32_t v) {
    FieldRef* f = nullptr;
    fieldAlloc(&f);
    f->posKind = kPosImmediate;
    f->posFlags = kFrValueOf;
    f->posValue = v;
    f->lenKind = kLenConst;
    f->lenValue = 4;
    f->dataType = kTypeBinary;
    return f;
  }

  // Makes bytes the current record in an area of areaLen bytes (blank
  // beyond the record).
  void setRecord(const std::string& bytes, int32_t areaLen = 0) {
    if (areaLen < int32_t(bytes.size())) areaLen = int32_t(bytes.size());
    record_.assign(size_t(areaLen), ' ');
    std::memcpy(record_.data(), bytes.data(), bytes.size());
    setRecordArea(record_.data(), areaLen);
    setRecordLength(int32_t(bytes.size()));
  }

  // Pointer tables for the registered pointer names, as resolution builds them.
  void makePointerTables() {
    int32_t n = pointerNames.count;
    pointers.count = n;
    pointers.values = static_cast<int32_t*>(kelgcore((n + 1) * 4, 0, "ptv"));
    pointers.values[n] = kPointerEnd;
    pointers.states = static_cast<unsigned char*>(kelgcore(n + 1, ' ', "ptw"));
    pointers.states[n] = 0;
  }

  // A file control record in the run's file list.
  ffc* file(const char* name, uint8_t opentype) {
    if (runNative.runFcb == nullptr) runNative.runFcb = fcbnew();
    runNative.runFcb->curffc = lastFile_;
    ffc* f = ffcnew(runNative.runFcb);
    std::snprintf(f->name, sizeof f->name, "%s", name);
    f->opentype = opentype;
    lastFile_ = f;
    return f;
  }

  std::vector<unsigned char> record_;
  int32_t stmtNumber_ = 0;
  ffc* lastFile_ = nullptr;
};

inline int32_t retcd() { return rsGetBE(kRsRetcd); }

}  // namespace rsf::test
