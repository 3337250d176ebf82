// Position and length expressions: P 10, P @+4, P L-9, LEN @END-@START+1,
// P HEAD+20, P OFS+2 with OFS an EQU symbol. Owns the expression parser,
// the term builder and the stack of symbol expansions in progress. The
// names it looks up (symbols, pointers, system areas) are the symbol
// module's; deciding whether an expression is a position, a length, a range
// end or a value is the operand parser's.
#pragma once
#include <cstdint>

#include "model/fieldref.h"

namespace rsf {

// Modes: which side of the FieldRef receives the terms.
constexpr int kExprLength = 1;    // length terms (lenKind/lenValue/lenBase)
constexpr int kExprPosition = 2;  // position terms
constexpr int kExprRangeEnd = 3;  // position terms into a fresh FieldRef (a range end)

// Expansion stack limit: symbols nested deeper give result 114.
constexpr int kMaxExpansions = 256;

// Reads one expression at the cursor and adds its terms to *head (allocated
// when null; mode 3 always starts from a fresh, cleared record). Consumes
// the tokens it uses. Results: 0 done; 7 no expression here (nothing of use
// consumed beyond what the caller must undo; also when the expression would
// end inside the value of a symbol named within a word, or a named area of
// cmw with a displacement that leaves the block); 2 a system area resolved
// to address 0; 114 symbols nested more than 256 deep; -7 a digit string above
// 2147483647 under opValue2 while *head has no position (the caller builds a
// decimal literal from the token). Nothing is noted here.
// Preconditions: *head has no position (modes 2, 3) or no length (mode 1),
// and no expansion is stacked; else logicerr(5502).
int parseExpression(FieldRef** head, int mode);

// Adds one term of kind k and value v on the mode's side of *head
// (allocated when null): a constant sums into the newest term, a second
// non-constant term chains a new FieldRef. sign is '+' or '-'; a minus also
// counts the stacked expansions entered after a minus. Returns the term.
// An unknown mode is logicerr(55001).
FieldRef* addTerm(FieldRef** head, int k, int32_t v, int mode, int sign);

// Whether f's length is one plain constant (lenKind 1, not chained); its
// value goes to *value. Used by readNumber after a length-mode parse.
bool lengthConstant(const FieldRef* f, int32_t* value);

// Drops every stacked expansion without resuming (for tests and for error
// recovery between statements).
void clearExpansions();

}  // namespace rsf
