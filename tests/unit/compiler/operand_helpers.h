// Parsing one operand straight from a statement's tokens: the statement is
// tokenized (symbols substituted, split pieces joined, as the statement
// compiler does), a node with the given opcode is current, and the operand
// parser runs at the first token. The result is one text: the FieldRef as
// formatFieldRef prints it, or "E<n>" for an error, followed by " | <rest>"
// when tokens are left over.
#pragma once
#include <string>

#include "compiler/cursor.h"
#include "compiler/operand.h"
#include "model/fieldref.h"
#include "stmt_helpers.h"

namespace optest {

// Puts text in the line and statement buffers and tokenizes it as one
// statement, with a fresh node of the given opcode current.
inline void place(const std::string& text, unsigned char opcode = 0) {
  using namespace rsf;
  std::string line = text + "\n";
  std::memset(cmw + kLineBuf, ' ', kLineBufLen);
  std::memcpy(cmw + kLineBuf + kLineText, line.c_str(), line.size() + 1);
  std::memcpy(cmw + kStmtBuf, line.c_str(), line.size() + 1);
  errnote(0);
  tokenize(reinterpret_cast<char*>(cmw + kStmtBuf), '!');
  StatementNode* n = newStatementNode();
  n->kind = kKindPlain;
  n->opcode = opcode;
  substituteSymbols();
  rewind();
}

// The tokens not consumed, blank-separated.
inline std::string rest() {
  using namespace rsf;
  std::string s;
  for (tk* t = tokState.head; t != nullptr && (t->markFlags & tk::endOfList) == 0; t = t->next) {
    if (tkHidden(t) || (t->lexFlags & tk::comment) != 0) continue;
    if (!s.empty()) s += ' ';
    s.append(t->text, size_t(t->len));
  }
  return s;
}

inline std::string parse(const std::string& text, uint32_t options, unsigned char opcode = 0) {
  using namespace rsf;
  place(text, opcode);
  FieldRef* f = nullptr;
  int rc = parseOperand(&f, options);
  std::string s = rc != 0 ? "E" + std::to_string(rc) : formatFieldRef(f);
  std::string left = rest();
  if (!left.empty()) s += " | " + left;
  errnote(0);
  return s;
}

}  // namespace optest
