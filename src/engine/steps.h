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

#include "model/node.h"

namespace rsf {

enum class StepKind : uint8_t { None = 0, End, Read, Write, Compare };

struct Step {
  const StatementNode* node;  // the node this slot is for; null: empty slot
  StepKind kind;
  uint8_t cond;               // Compare: the condition code (1-6)
  bool lenIsRecord;           // Write: the length is the record length plus len
  int32_t pos;                // Write, Compare: zero-based offset in the record area
  int32_t len;                // Write: lenValue; Compare: the length of both operands
  const unsigned char* lit;   // Compare: the literal's bytes
};
static_assert(sizeof(Step) == 32, "a step is a shift away from its index");

// The slots: a node's slot is picked by its address (stepShift, stepMask),
// chosen at preparation so that the program's nodes do not collide; a node
// that would still collide gets no step.
constexpr int kStepSlots = 2048;
extern Step stepTable[kStepSlots];
extern uint32_t stepShift;
extern uintptr_t stepMask;  // 0: no steps

// Builds the steps of the resolved program. Called by the run loop at run
// start, after resolution.
void prepareSteps();

// The step of node n, or null.
inline const Step* stepFor(const StatementNode* n) {
  const Step* st = &stepTable[(reinterpret_cast<uintptr_t>(n) >> stepShift) & stepMask];
  return st->node == n ? st : nullptr;
}

// Runs step st of the current node s when its case is the plain one and
// returns true (program.current is then the next node); returns false, with
// nothing changed, when s must take the general path.
bool runReadStep(StatementNode* s);
bool runWriteStep(StatementNode* s, const Step* st);
bool runCompareStep(StatementNode* s, const Step* st);

}  // namespace rsf
