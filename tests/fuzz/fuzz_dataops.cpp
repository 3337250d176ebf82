// Compiles and runs random programs of data statements over a random
// record. The input bytes steer a small generator of statement texts
// (MOVE, the modify verbs, translations, CMPRS, EXPAND, the conversions
// with and without formats, arithmetic of every type, GEN, assignments of
// pointers, record length and return code, CVDATE, TOUCH, and zoned,
// packed and binary comparisons) whose positions and lengths often reach
// past the record; the rest of the input is the record. Each statement is
// compiled as the reading loop does, then the statements that compiled run
// once, in order, over the record in an area of exactly its size on the
// heap, so that the sanitizers see any write or read outside it. Data
// failures (return code 8) are expected; a crash, a sanitizer report or a
// write outside the area is a fault. CMPRS and EXPAND whose operands
// overlap end the process by design, so the harness skips them. The run
// works in a scratch folder (TOUCH names only files there) with a limit of
// statements and of time per input.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "compiler/cursor.h"
#include "compiler/statement.h"
#include "compiler/symbols.h"
#include "compiler/tokenizer.h"
#include "engine/actions.h"
#include "engine/condeval.h"
#include "engine/lendisp.h"
#include "fresh_state.h"
#include "model/cmw.h"
#include "model/errors.h"
#include "model/fieldref.h"
#include "model/node.h"

namespace {

using namespace rsf;

constexpr int kMaxStatements = 24;
constexpr int kMaxExecutions = 200;
constexpr auto kTimeLimit = std::chrono::milliseconds(500);

void scratchFolder() {
  static bool made = [] {
    std::filesystem::path p = std::filesystem::temp_directory_path() /
                              ("rsf_fuzz_dataops_" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    std::filesystem::current_path(p);
    if (std::FILE* f = std::fopen("F1.DAT", "w")) std::fclose(f);
    return true;
  }();
  (void)made;
}

// Reads the steering bytes; zeros once they run out.
struct Steer {
  const uint8_t* p;
  size_t n;
  size_t at = 0;
  unsigned byte() { return at < n ? p[at++] : 0; }
  unsigned pick(unsigned k) { return k == 0 ? 0 : byte() % k; }
};

std::string num(unsigned v) { return std::to_string(v); }

std::string pos(Steer& s, int area) { return num(1 + s.pick(unsigned(area) + 12)); }
std::string len(Steer& s) { return num(1 + s.pick(s.pick(4) == 0 ? 40 : 10)); }

std::string field(Steer& s, int area) {
  switch (s.pick(6)) {
    case 0:
      return len(s) + " AT " + pos(s, area);
    case 1: {
      unsigned a = 1 + s.pick(unsigned(area) + 8);
      return num(a) + " " + num(a + s.pick(12));
    }
    case 2:
      return "P @ LEN " + len(s);
    case 3:
      return "P HEAD+" + num(s.pick(200)) + " LEN " + len(s);
    default:
      return "P " + pos(s, area) + " LEN " + len(s);
  }
}

std::string literal(Steer& s) {
  static const char kChars[] = "AZaz09 -+{}J.,*";
  switch (s.pick(4)) {
    case 0: {
      std::string h = "X'";
      for (unsigned i = 0, k = 1 + s.pick(6); i < k; ++i) {
        static const char kHex[] = "0123456789ABCDEF";
        h += kHex[s.pick(16)];
        h += kHex[s.pick(16)];
      }
      return h + "'";
    }
    case 1:
      return (s.pick(2) ? "-" : "") + num(s.byte() * 257u + s.byte());
    default: {
      std::string t = "'";
      for (unsigned i = 0, k = 1 + s.pick(8); i < k; ++i) t += kChars[s.pick(sizeof kChars - 1)];
      return t + "'";
    }
  }
}

std::string typeWord(Steer& s) {
  static const char* kTypes[] = {"", " TYPE P", " TYPE B", " TYPE Z", " TYPE C"};
  return kTypes[s.pick(5)];
}

std::string mask(Steer& s) {
  static const char* kMasks[] = {"'ZZZ,ZZ9.99-'", "'S99999'", "'9'", "'ZZZZZZZZZZZZZZZZZZZ9'", "'-09'",
                                 "'Z,ZZZ,ZZZ,ZZ9'"};
  return kMasks[s.pick(6)];
}

std::string statement(Steer& s, int area) {
  static const char* kConv[] = {"CVBB", "CVBC", "CVBD", "CVBG", "CVCB", "CVCD", "CVCH", "CVDB", "CVDC",
                                "CVDG", "CVHC", "CVGB", "CVAB", "PK",   "PACKB", "UNPK", "UNPKB", "CVB",
                                "CVD",  "CVH"};
  static const char* kArith[] = {"ADD", "SUB", "MULT", "DIV"};
  static const char* kTran[] = {"UPPER", "LOWER", "CVEA", "CVAE", "CVA", "CVE"};
  switch (s.pick(16)) {
    case 0:
      return "MOVE " + (s.pick(2) ? literal(s) : field(s, area)) + " TO " + field(s, area) +
             (s.pick(3) == 0 ? " FILL '*'" : "");
    case 1:
      return "MOVE TO " + field(s, area) + " FROM P " + pos(s, area);
    case 2: {
      static const char* kOps[] = {"", " AND", " OR", " XOR", " MOD"};
      return "LET P " + pos(s, area) + " LEN " + len(s) + kOps[s.pick(5)] + " " +
             (s.pick(2) ? literal(s) : "P " + pos(s, area));
    }
    case 3:
      return std::string(kTran[s.pick(6)]) + " " + field(s, area) + (s.pick(2) ? " TO " + field(s, area) : "");
    case 4:
      switch (s.pick(3)) {
        case 0:
          return "TRAN " + field(s, area) + " 'AB' 'XY'";
        case 1:
          return "TRAN " + field(s, area) + " TAB " + pos(s, area);
        default:
          return "TRAN " + field(s, area) + " PRINT";
      }
    case 5:
      return std::string(s.pick(2) ? "CMPRS " : "EXPAND ") + field(s, area) + " TO " + field(s, area);
    case 6:
    case 7: {
      const std::string verb = kConv[s.pick(20)];
      std::string t = verb + " " + field(s, area) + " TO ";
      if (s.pick(3) == 0 && (verb == "CVDC" || verb == "CVBC" || verb == "UNPK")) {
        return t + "P " + pos(s, area) + " FMT " + mask(s);
      }
      return t + field(s, area);
    }
    case 8:
    case 9: {
      const std::string verb = kArith[s.pick(4)];
      const std::string a = s.pick(3) == 0 ? literal(s) : len(s) + " AT " + pos(s, area);
      const std::string b = len(s) + " AT " + pos(s, area);
      std::string t;
      if (verb == "ADD") t = "ADD " + a + " TO " + b;
      if (verb == "SUB") t = "SUB " + a + " FROM " + b;
      if (verb == "MULT") t = "MULT " + b + " BY " + a;
      if (verb == "DIV") t = "DIV " + b + " BY " + a + (s.pick(2) ? " REM " + len(s) + " AT " + pos(s, area) : "");
      if (s.pick(3) == 0) t += " INTO " + len(s) + " AT " + pos(s, area);
      return t + typeWord(s);
    }
    case 10: {
      std::string t = "GEN " + len(s) + " AT " + pos(s, area) + typeWord(s);
      if (s.pick(3)) t += " RANGE " + num(s.pick(3)) + " " + num(1 + s.pick(60));
      if (s.pick(2)) t += " BASE " + (s.pick(2) ? literal(s) : "X'0000" + num(1000 + s.pick(9000)) + "'");
      return t;
    }
    case 11: {
      static const char* kTargets[] = {"LEN = ", "RC = ", "@ = ", "@P1 = ", "NOW L = "};
      std::string v;
      switch (s.pick(3)) {
        case 0:
          v = num(s.pick(unsigned(area) + 20));
          break;
        case 1:
          v = len(s) + " AT " + pos(s, area) + typeWord(s);
          break;
        default:
          v = "@P1+" + num(s.pick(10));
          break;
      }
      return kTargets[s.pick(5)] + v;
    }
    case 12:
      return s.pick(2) ? "CVDATE NOW TO DATECB" : "TOUCH 'F1.DAT' '2026/0" + num(1 + s.pick(9)) + "/01 10:00'";
    case 13:
      return "IF " + len(s) + " AT " + pos(s, area) + typeWord(s) + " GE " + num(s.pick(100));
    case 14:
      return "THEN MOVE " + field(s, area) + " TO P " + pos(s, area);
    default:
      return "ADD " + num(s.pick(1000)) + " TO " + len(s) + " AT " + pos(s, area) + " TYPE B";
  }
}

// Compiles one statement text; false when it did not compile.
bool compileOne(const std::string& text) {
  char* line = reinterpret_cast<char*>(cmw + kLineBuf + kLineText);
  char* stmt = reinterpret_cast<char*>(cmw + kStmtBuf);
  const size_t n = text.size() < 400 ? text.size() : 400;
  std::memcpy(line, text.data(), n);
  line[n] = '\n';
  line[n + 1] = '\0';
  std::memcpy(stmt, line, n + 2);
  errnote(0);
  tokenize(stmt, '!');
  compileStatement();
  if (rewind() != nullptr) errnote(45);
  const bool ok = pendingError() == 0;
  errnote(0);
  msgState.reported = 0;
  return ok;
}

bool isDataOpcode(unsigned char op) {
  return (op >= kOpPtrAssign && op <= kOpCvdate && op != 30) || op == kOpTouch;
}

// CMPRS and EXPAND end the process when their operands overlap or the
// target lies before the record area: a fault of the program, which the
// harness does not write.
bool recordOperandsFit(StatementNode* n) {
  const int32_t before = n->failCount;
  unsigned char* t = lendisp(n->op1);
  const int32_t tl = resolved.length;
  unsigned char* f = lendisp(n->op2);
  const int32_t fl = resolved.length;
  n->failCount = before;
  if (t == nullptr || f == nullptr) return true;  // a counted failure, not run
  if (tl <= 0 || fl < 0) return false;
  const uintptr_t t0 = uintptr_t(t), f0 = uintptr_t(f);
  if (t0 < f0 + uintptr_t(fl) && f0 < t0 + uintptr_t(tl)) return false;
  return t0 >= uintptr_t(runNative.recordAddr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  scratchFolder();
  fuzz::freshCompilerState();
  Steer s{data, size};
  const int area = 8 + int(s.pick(120));
  const int count = 1 + int(s.pick(kMaxStatements));
  std::vector<StatementNode*> compiled;
  for (int i = 0; i < count; ++i) {
    const std::string text = statement(s, area);
    if (compileOne(text)) compiled.push_back(program.current);
    if (compilerState.prevKind == kKindEnded) break;
  }
  // The record: the rest of the input, in an area of exactly its size.
  std::vector<unsigned char> record(size_t(area), 0x40);
  for (size_t i = 0; s.at < size && i < record.size(); ++i) record[i] = s.p[s.at++];
  setRecordArea(record.data(), area);
  setRecordLength(area - int32_t(s.pick(8)));
  const int32_t names = pointerNames.count;
  std::vector<int32_t> values(size_t(names) + 1, 0);
  std::vector<unsigned char> states(size_t(names) + 1, kPtrUnset);
  pointers = PointerTable{values.data(), states.data(), names};
  rsSetBE(kRsRetcd, 0);

  const auto start = std::chrono::steady_clock::now();
  int executed = 0;
  for (StatementNode* n : compiled) {
    if (executed++ == kMaxExecutions || std::chrono::steady_clock::now() - start > kTimeLimit) break;
    program.current = n;
    if (n->kind >= kKindIf) {
      if (n->opcode >= 1 && n->opcode <= 11) evalCondition();
      continue;
    }
    if (!isDataOpcode(n->opcode)) continue;
    if ((n->opcode == kOpCmprs || n->opcode == kOpExpand) && !recordOperandsFit(n)) continue;
    program.current = n;
    actionExecute();
    if (recordLength() < 0 || recordLength() > area) std::abort();
  }
  pointers = PointerTable{};
  setRecordArea(nullptr, 0);
  return 0;
}
