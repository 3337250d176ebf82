/*
 * Builds one line of text per compiled node by appending to a string, leaving out fields that are
 * zero or null so that lines stay short and comparable. formatProgram walks the program list from
 * its head and calls formatNode on each node; nothing is changed on the way.
 */
#include "compiler/nodeprint.h"

#include <cstdio>

#include "compiler/statement.h"
#include "model/fieldref.h"
#include "model/node.h"

namespace rsf {

namespace {

void add(std::string& s, const char* name, long v) {
  if (v == 0) return;
  char buf[48];
  std::snprintf(buf, sizeof buf, " %s%ld", name, v);
  s += buf;
}

void addHex(std::string& s, const char* name, unsigned v) {
  if (v == 0) return;
  char buf[32];
  // At least two hex digits, so a flag byte of 2 prints as 02.
  std::snprintf(buf, sizeof buf, " %s%02x", name, v);
  s += buf;
}

void addField(std::string& s, const char* name, const FieldRef* f) {
  if (f == nullptr) return;
  s += ' ';
  s += name;
  s += "=(";
  s += formatFieldRef(f);
  s += ')';
}

}  // namespace

std::string formatNode(const StatementNode* n) {
  if (n == nullptr) return "null";
  std::string s = "#";
  s += std::to_string(n->selid);
  s += " k";
  s += std::to_string(int(n->kind));
  s += " op";
  s += std::to_string(n->opcode);
  add(s, "sub", n->subcode);
  add(s, "arg", n->arg);
  addHex(s, "fl", n->flags);
  addHex(s, "cf", n->cflags);
  addHex(s, "rf", n->rflags);
  add(s, "stop", n->stopAft);
  add(s, "times", n->times);
  add(s, "ptr", n->condPointer);
  if (n->padChar != 0) {
    s += " pad'";
    s += char(n->padChar);
    s += '\'';
  }
  if (n->file != nullptr) {
    // The file slot is shared: for GOTO and GOSUB it holds a LabelEntry, and the cast is valid for
    // those two opcodes alone.
    if (n->opcode == kOpGoto || n->opcode == kOpGosub) {
      s += " label=";
      s += static_cast<const LabelEntry*>(n->file)->name;
    } else {
      s += " file";
    }
  }
  addField(s, "op1", n->op1);
  addField(s, "op2", n->op2);
  addField(s, "op3", n->op3);
  addField(s, "op4", n->op4);
  if (n->callParms != nullptr) s += " parms";
  return s;
}

std::string formatProgram() {
  std::string s;
  for (const StatementNode* n = program.head; n != nullptr; n = n->next) {
    s += formatNode(n);
    s += '\n';
  }
  return s;
}

}  // namespace rsf
