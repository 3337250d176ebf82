// The compiled program: a doubly linked list of statement nodes, one per
// executable statement and one per condition of an IF/AND/OR/THENIF/ELSEIF.
// The statement parsers fill nodes in source order, resolution sets the
// successor links, the run loop walks them. Nodes live to the end of the
// process and are never released.
#pragma once
#include <cstdint>

namespace rsf {

struct FieldRef;
struct ffc;

// Node kinds; 1-3 are statements, 4 and above conditions.
enum NodeKind : unsigned char {
  kKindEmpty = 0,
  kKindPlain = 1,
  kKindThen = 2,
  kKindElse = 3,
  kKindIf = 4,
  kKindAnd = 5,
  kKindOr = 6,
  kKindThenIf = 7,
  kKindElseIf = 8,
};

// Statement opcodes (kinds 1-3). Below 25 goes to the I/O executor.
enum Opcode : unsigned char {
  kOpUnsupported = 0,  // EXIT, EOF
  kOpRead = 18,
  kOpWrite = 19,
  kOpUpdate = 20,
  kOpInsert = 21,
  kOpDelete = 22,
  kOpOpen = 23,
  kOpClose = 24,
  kOpPtrAssign = 27,
  kOpLrecl = 28,
  kOpRc = 29,
  kOpGen = 31,
  kOpAdd = 32,
  kOpSub = 33,
  kOpMult = 34,
  kOpDiv = 35,
  kOpMove = 36,
  kOpAssign = 37,
  kOpCmprs = 38,
  kOpExpand = 39,
  kOpTranslate = 40,
  kOpConvert = 41,
  kOpCvdate = 42,
  kOpGosub = 43,
  kOpReturn = 44,
  kOpGotoBof = 45,
  kOpGoto = 46,
  kOpGotoGet = 47,
  kOpFlag = 48,
  kOpMarc = 49,
  kOpLoad = 50,
  kOpSort = 51,
  kOpSpace = 52,
  kOpLine = 53,
  kOpSleep = 54,
  kOpGotoDump = 55,
  kOpGotoPdump = 56,
  kOpSusp = 57,
  kOpStart = 58,
  kOpEoj = 59,
  kOpCall = 60,
  kOpTouch = 61,
  kOpCancel = 68,
  kOpExv = 69,
  kOpCp = 70,
  kOpSystem = 71,
  kOpStack = 72,
  kOpJecl = 73,
  kOpPrint = 74,
  kOpPlog = 75,
  kOpLog = 76,
  kOpCkpt = 77,
  kOpDummyWrite = 78,
  kOpDummyRead = 79,
};

// Condition opcodes (kinds 4-8): 0-11 compare two operands.
constexpr unsigned char kCondDir = 12;
constexpr unsigned char kCondData = 13;
constexpr unsigned char kCondEof = 14;
constexpr unsigned char kCondPtr1 = 15;
constexpr unsigned char kCondPtr2 = 16;

// flags
constexpr unsigned char kNfTimesActive = 0x01;
constexpr unsigned char kNfCat = 0x02;
constexpr unsigned char kNfRetired = 0x04;
constexpr unsigned char kNfKeyGe = 0x08;
constexpr unsigned char kNfStartPos = 0x10;
constexpr unsigned char kNfBackward = 0x20;
constexpr unsigned char kNfLogClear = 0x80;
// cflags (0x01-0x20 are the condition parser's)
constexpr unsigned char kCfFileDefaulted = 0x40;
constexpr unsigned char kCfKeyEqual = 0x80;
// rflags
constexpr unsigned char kRfRba = 0x01;
constexpr unsigned char kRfRecNo = 0x02;
constexpr unsigned char kRfDumpAll = 0x04;

struct StatementNode {
  StatementNode* next;
  StatementNode* prev;
  StatementNode* nextTrue;
  StatementNode* nextFalse;
  StatementNode* nextAlt;
  int32_t selid;
  unsigned char kind;
  unsigned char opcode;
  unsigned char subcode;
  int32_t arg;
  FieldRef* op1;
  FieldRef* op3;
  FieldRef* op2;
  FieldRef* op4;
  FieldRef** callParms;  // null-terminated
  unsigned char flags;
  unsigned char cflags;
  unsigned char rflags;
  // ffc for I/O statements; label entry (then target node) for GOTO/GOSUB;
  // the end node for GG; the tested file for EOF/DIR/DATA conditions.
  void* file;
  int32_t execCount;
  int32_t stopAft;  // statement: STOPAFT limit; condition: scan STEP
  int32_t times;
  int32_t timesLeft;
  int32_t condPointer;
  unsigned char padChar;
  int32_t failCount;
  char* comment;
};

// Program list state.
struct ProgramList {
  StatementNode* head = nullptr;
  StatementNode* current = nullptr;
  StatementNode* firstExec = nullptr;
  StatementNode* startNode = nullptr;
  StatementNode* endNode = nullptr;
};
extern ProgramList program;

// The current node if it is still empty, else a new zero-filled node linked
// after the current one (tag "CN"), which becomes current.
StatementNode* newStatementNode();

}  // namespace rsf
