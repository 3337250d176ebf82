// Debug text of compiled statement nodes, for tests and traces: one line
// per node with the fields a statement parser sets. Reads the nodes only.
#pragma once
#include <string>

namespace rsf {

struct StatementNode;

// One line (no line end) of the fields of n that are not zero, in node
// order, e.g. "#1 k1 op18 file op4=(pos=1:0 len=7:0)" or
// "#-2 k4 op3 cf02 op1=(...) op2=(...)". Labels and files show as "file";
// a label entry as "label=NAME" for GOTO and GOSUB. Null prints "null".
std::string formatNode(const StatementNode* n);

// Every node of the program list from its head, one formatNode line each,
// each ended by '\n'.
std::string formatProgram();

}  // namespace rsf
