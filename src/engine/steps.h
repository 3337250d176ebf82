// Prepared steps: what the run loop can settle about a node once, at run
// start, so that the common shapes run without the general dispatch. A step
// is kept beside each node of a shape it knows (a sequential READ without a
// work area, a WRITE of a constant-position field, a character comparison of
// a constant-position field with a literal, the end node); every other node
// has no step and takes the general path.
//
// A step holds only what cannot change while the program runs: the node's
// kind and opcode, and the form of its operands. Everything that can change
// (TIMES, STOPAFT, the run mode, links, the statement's file, WORKLEN, the
// record area, the file's state) is read where the step runs, and a step
// whose case is not the plain one does nothing and hands the node to the
// general path. A program that can address its statement nodes (CN) gets no
// steps at all.
//
// Owns the step table (static storage: nothing is taken from tracked
// storage, so storage traces stay as they were). The run loop owns the
// order of the cycle; the I/O executor, lendisp and the condition evaluator
// own the rules the steps repeat for their plain cases.
#pragma once
#include <cstdint>

#include "engine/runloop.h"
#include "model/node.h"

namespace rsf {

enum class StepKind : uint8_t { None = 0, End, Read, Write, Compare };

struct Step {
  const StatementNode* node;  // the node this slot is for; null: empty slot
  const unsigned char* lit;   // Compare: the literal's bytes
  // The step that ran after this one last time: the run loop's guess for
  // the next node, taken only when its node is the next node.
  mutable const Step* next;
  int32_t pos;                // Write, Compare: zero-based offset in the record area
  int32_t len;                // Write: lenValue; Compare: the length of both operands
  StepKind kind;
  uint8_t cond;               // Compare: bit 0 holds below, bit 1 equal, bit 2 above
  bool lenIsRecord;           // Write: the length is the record length plus len
};

// The slots: a node's slot is picked by its address (stepShift, stepMask),
// chosen at preparation so that the program's nodes do not collide; a node
// that would still collide gets no step.
constexpr int kStepSlots = 2048;
extern Step stepTable[kStepSlots];
extern uint32_t stepShift;
extern uintptr_t stepMask;
extern int32_t stepCount;  // nodes with a step; 0: the loop need not look

// Builds the steps of the resolved program. Called by the run loop at run
// start, after resolution.
void prepareSteps();

// The step of node n, or null, under the table's shift and mask (the run
// loop keeps them at hand: they do not change while the program runs).
inline const Step* stepFor(const StatementNode* n, uint32_t shift, uintptr_t mask) {
  const Step* st = &stepTable[(reinterpret_cast<uintptr_t>(n) >> shift) & mask];
  return st->node == n ? st : nullptr;
}

// The executor of a READ or WRITE step: does for the current statement s
// what ioExecute would, leaves its result in *r and returns true; returns
// false, with nothing changed that ioExecute would not set the same again,
// when ioExecute must run s. The run loop's dispatch runs them in place of
// the executor, with all its rules.
bool runReadStep(StatementNode* s, ExecResult* r);
bool runWriteStep(StatementNode* s, const Step* st, ExecResult* r);

// The READ or WRITE step of the current statement s when the dispatch would
// do nothing but count s and run its executor (no TIMES, no STOPAFT limit
// reached, not suspended) and the record needs no refill or flush: counts s,
// does what the executor does, and makes nextTrue current, as the dispatch
// does for a result of 0. Returns false, with nothing changed, otherwise;
// the dispatch then runs s.
bool runPlainRead(StatementNode* s);
bool runPlainWrite(StatementNode* s, const Step* st);

// Evaluates the comparison step st of the current condition s when both
// operands lie inside their areas and returns true (program.current is then
// the successor, as evalCondition would make it); returns false, with
// nothing changed, when evalCondition must do it.
bool runCompareStep(StatementNode* s, const Step* st);

}  // namespace rsf
