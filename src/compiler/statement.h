// Statement level of the compiler: one call per tokenized control statement.
// Owns the compiler state kept from statement to statement (IF-structure
// order, listing spacing, label and chain marks, listing switches), the label
// list, symbol substitution and the joining of split pieces, and the
// statement-level words (labels, END, CANCEL/QUIT, INCLUDE, EQU, NOP..., the
// TIMES/STOPAFT tail and the operand tails of WRITE, CALL and the print
// statements). Verbs are left to compileVerb, conditions to the condition
// parser, OPTION to compileOption, the symbol table itself to the symbol
// module, include levels to the run driver.
#pragma once
#include <cstdint>

#include "model/node.h"

namespace rsf {

struct StatementNode;

// Previous kind after END or CANCEL/QUIT: ends the reading of statements.
constexpr NodeKind kKindEnded = NodeKind::Ended;

struct CompilerState {
  // Kind of the last statement that got one; 0 at start, kKindEnded after
  // END or CANCEL/QUIT.
  NodeKind prevKind = NodeKind::Empty;
  // A THEN right after a plain statement was compiled as a plain statement.
  bool thenTurnedPlain = false;
  // Carriage control for the next statement group: '0' or ' '.
  char spacingChar = ' ';
  // The statement just compiled was a label (the reporter underlines it).
  bool labelMark = false;
  // Set with labelMark while the equal-count chain was in force.
  bool labelContinuation = false;
  // Set by the condition parser: the current IF chain tests an input count
  // for equality / contains OR. Cleared by IF, ELSEIF and plain statements.
  bool countEqual = false;
  bool containsOr = false;
  // CAT or DIRDATA has been compiled (set here and by the file definitions).
  bool catMark = false;
  // Listing switches: no totals (NOPTOT/NOPSUM), no echo of control
  // statements (NOPCTL, NOPRINT), REPORT in force. They steer the listing and
  // the summary during the run too.
  bool nopTot = false;
  bool nopCtl = false;
  bool report = false;
  // The current statement's first word was no verb and it was taken as a
  // WRITE file definition; the message reporter marks it with '-'.
  bool defaultStatement = false;
  // SUSP / START were compiled (the driver checks SUSP has its START).
  bool suspUsed = false;
  bool startUsed = false;
  // CANCEL/QUIT was compiled: the run is not started.
  bool cancelled = false;
  // An INCLUDE opened a new level; the driver switches to it after listing
  // this statement and clears the mark.
  bool includePending = false;
  // Number the next numbered statement gets; starts at 1.
  int32_t stmtCounter = 1;
};
extern CompilerState compilerState;

// A label: names the node of the statement that follows it. Entries live to
// the end of the process (tag "lb", the first one "lb1"; name tag "lbn").
struct LabelEntry {
  LabelEntry* next;
  LabelEntry* prev;
  StatementNode* node;  // null while only referenced
  char* name;           // NUL-terminated
};
extern LabelEntry* labelHead;

// Reads the label name at the cursor. define: the current node gets the
// name (error 82 when it already names a node); otherwise a reference,
// entered unnamed when new. Returns the entry, or null with an error noted
// (5 when no name is there).
LabelEntry* compileLabel(bool define);

// Compiles the current token list as one statement. Returns the statement
// number given to it, or 0 for statements that take none (labels, OPTION,
// EQU, INCLUDE, END, conditions, empty or failed statements). Errors are
// noted with errnote; the node of a failed statement stays in the list.
int compileStatement();

// Puts symbol values in place of references and joins split pieces; part of
// compileStatement, exposed for the tokenizer's fuzz and unit tests.
void substituteSymbols();

// Resets the state above, the label list and the program list anchors to
// their start values (for tests that compile several programs in one
// process; the nodes and labels of earlier programs are left alone).
void resetCompilerState();

}  // namespace rsf
