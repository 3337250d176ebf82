// File definitions: the file operand and file keywords of every I/O
// statement (READ, WRITE, UPDATE, INSERT, DELETE, OPEN, CLOSE, CAT, a
// statement without verb), of CALL and of the FILE operand of EOF/DIR/DATA
// conditions. Fills the `ffc` (through the file-name resolver) and the node
// fields of the statement, chooses the primary input and checks WORKLEN.
// The verb table decides the opcode before calling in; resolution completes
// the defaults later and opens the files.
// Directory kinds are recognised and refused with error 1 until their
// support lands; so are INSERT and DELETE. The keyed and addressed forms of
// READ are readKeyedForm's.
#pragma once
#include <cstdint>

namespace rsf {

struct ffc;
struct StatementNode;

// Compiles the file operand and keywords of the current node (`program`
// current; its opcode is set, else logic error 3872). Returns the pending
// error number, 0 when none.
int compileFileDef();

// FILL or PAD anywhere in the statement: one character into *target (blank
// for an empty value or none); two or more is error 46. Returns whether the
// keyword was there. The cursor is rewound afterwards. Shared with OPTION.
bool readFill(unsigned char* target);

// SORT/SORTDIR/NOSORT and SUB/SUBDIR/NOSUB anywhere in the statement, into
// f's `dirsort`/`dirdepth`, or into the run-wide defaults when f is null
// (OPTION). Error 166 for a sort letter not in "SPEND".
void readDirOptions(ffc* f);

// Replaces f's line-end text by a copy of text (len bytes; tag "eol").
void setLineEnd(ffc* f, const char* text, int len);

// Run-wide file-definition state.
struct FileDefState {
  ffc* primaryInput = nullptr;           // the first input file defined
  StatementNode* primaryRead = nullptr;  // the statement that defined it
  bool intoNotAtStart = false;           // some READ INTO a position other than 1
};
extern FileDefState fileDefs;

// The first `ffc` of the run's file list (null when none); follow `next`.
ffc* firstFile();

}  // namespace rsf
