// The compiled program: a doubly linked list of statement nodes, one per
// executable statement and one per condition of an IF/AND/OR/THENIF/ELSEIF.
// The statement parsers fill nodes in source order, resolution sets the
// successor links, the run loop walks them. Nodes live until the process
// state is reset (resetProcessState gives them back).
#pragma once
#include <cstdint>

namespace rsf {

struct FieldRef;
struct ffc;

// Node kinds; 1-3 are statements, 4 and above conditions. A type of its own,
// so that a node kind is never compared with a file kind (FileKind) or an
// opcode; the values are fixed, since the CN area shows them.
enum class NodeKind : unsigned char {
  Empty = 0,
  Plain = 1,
  Then = 2,
  Else = 3,
  If = 4,
  And = 5,
  Or = 6,
  ThenIf = 7,
  ElseIf = 8,
  Ended = 9,  // never a node's: the compiler's previous kind after END or CANCEL
};
static_assert(sizeof(NodeKind) == 1);
constexpr NodeKind kKindEmpty = NodeKind::Empty;
constexpr NodeKind kKindPlain = NodeKind::Plain;
constexpr NodeKind kKindThen = NodeKind::Then;
constexpr NodeKind kKindElse = NodeKind::Else;
constexpr NodeKind kKindIf = NodeKind::If;
constexpr NodeKind kKindAnd = NodeKind::And;
constexpr NodeKind kKindOr = NodeKind::Or;
constexpr NodeKind kKindThenIf = NodeKind::ThenIf;
constexpr NodeKind kKindElseIf = NodeKind::ElseIf;

// A statement (plain, THEN or ELSE), or a condition (IF, AND, OR, THENIF,
// ELSEIF).
constexpr bool isStatementKind(NodeKind k) { return k >= NodeKind::Plain && k <= NodeKind::Else; }
constexpr bool isConditionKind(NodeKind k) { return k >= NodeKind::If; }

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

// Opcode ranges of statements. Below kOpFirstAction the I/O executor runs
// the statement, from there the action executor; from kOpFirstReport on are
// the reporting and system statements, which count as output.
constexpr unsigned char kOpFirstFile = 17;  // the summary's kind column starts here
constexpr unsigned char kOpFirstAction = 25;
constexpr unsigned char kOpFirstReport = 67;
constexpr bool isIoOpcode(unsigned char op) { return op < kOpFirstAction; }
constexpr bool isReportOpcode(unsigned char op) { return op >= kOpFirstReport; }
// The file statements of the summary's kind column (17 to CLOSE).
constexpr bool isFileOpcode(unsigned char op) { return op >= kOpFirstFile && op <= kOpClose; }
// WRITE, UPDATE, INSERT and DELETE: the statements that put records out.
constexpr bool isRecordOutputOpcode(unsigned char op) { return op >= kOpWrite && op <= kOpDelete; }
// The record output statements with OPEN and CLOSE.
constexpr bool isFileOutputOpcode(unsigned char op) { return op >= kOpWrite && op <= kOpClose; }
// PRINT, PLOG and LOG.
constexpr bool isPrintOpcode(unsigned char op) { return op >= kOpPrint && op <= kOpLog; }
// ADD, SUB, MULT, DIV.
constexpr bool isArithmeticOpcode(unsigned char op) { return op >= kOpAdd && op <= kOpDiv; }
// The action statements before the prints (26 to JECL): an operand cut short
// at the end of its block fails them.
constexpr bool isFieldActionOpcode(unsigned char op) { return op > kOpFirstAction && op <= kOpJecl; }

// Condition opcodes (kinds 4-8): 0-11 compare two operands.
constexpr unsigned char kCondDir = 12;
constexpr unsigned char kCondData = 13;
constexpr unsigned char kCondEof = 14;
constexpr unsigned char kCondPtr1 = 15;
constexpr unsigned char kCondPtr2 = 16;
// The comparisons of two operands the evaluator runs (1 to 11).
constexpr bool isComparisonOpcode(unsigned char op) { return op >= 1 && op <= 11; }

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
  NodeKind kind;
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

inline bool isStatement(const StatementNode* n) { return isStatementKind(n->kind); }
inline bool isCondition(const StatementNode* n) { return isConditionKind(n->kind); }

// The current node if it is still empty, else a new zero-filled node linked
// after the current one (tag "CN"), which becomes current.
StatementNode* newStatementNode();

}  // namespace rsf
