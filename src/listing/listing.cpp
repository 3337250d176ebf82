/*
 * Turns print requests into the lines of a paged listing and, when asked, echoes them on the
 * diagnostic stream. lstprint picks a layout by print type; the record and dump layouts build
 * their lines in the shared printLine, and their output goes through lstline, which trims it and
 * passes it to the listing, the terminal or both. pageBreak watches lst.linesLeft and lst.lastType
 * to decide when a page header, column headings or a closing ruler is due, and takes the header
 * lines from cmw. So cmw must exist and lstInitSettings must have run before the first print, and
 * destination and print length must be set before the print they apply to. The listing is opened
 * lazily by ensureOpen, and a close request is final until the settings are initialized again.
 */
#include "listing/listing.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/diag.h"
#include "core/edit.h"
#include "core/logicerr.h"
#include "core/numeric.h"
#include "core/progress.h"
#include "core/reset.h"
#include "fio/ffc.h"
#include "model/cmw.h"
#include "model/errors.h"
#include "model/fieldref.h"
#include "model/node.h"
#include "platform/console.h"
#include "platform/listfile.h"

namespace rsf {

ListingSettings lst;

namespace {

// The print line holds 132 columns; the widest layouts reach column 128
// (record print with DW 100 and the length field) and 119 (dump with 8
// groups), so the margin is never used.
constexpr int kPrintCols = 132;
char printLine[kPrintCols + 8];

// Column c (1-based) of the print line.
inline char* col(int c) { return printLine + c - 1; }
inline void blankLine() { std::memset(printLine, ' ', sizeof printLine); }

int lstFd = -1;          // listing descriptor while open
bool lstOnStream = false;  // the listing is standard output or standard error
bool lstClosed = false;  // closed by a close request: never reopened
char lstNameUsed[512];   // the name the listing was opened under
bool firstPageDone = false;
std::FILE* consoleIn = nullptr;
unsigned char* replyField = nullptr;  // LOG REPLY field of the print in progress
int32_t replyLength = 0;
std::vector<char> outBuf;  // line + CR LF for one write; grows, never shrinks

constexpr char kHex[] = "0123456789ABCDEF";

struct Tables {
  unsigned char dots[256], blanks[256], zoneOrChar[256], numOrBlank[256], zone[256], numeric[256];
};
// Builds the byte translations at compile time; 0x20 to 0x7E and 0x80 count as printable. Byte
// 0x41 gives 'A' in dots, '4' in zone and '1' in numeric. Byte 0x0A gives '.' in dots, a blank in
// blanks, '0' in zoneOrChar and 'A' in numOrBlank, so the last two tables, printed one above the
// other, show a character or its two hex digits.
constexpr Tables makeTables() {
  Tables t{};
  for (unsigned b = 0; b < 256; ++b) {
    bool p = (b >= 0x20 && b <= 0x7E) || b == 0x80;
    unsigned char hi = kHex[b >> 4], lo = kHex[b & 15];
    t.dots[b] = p ? b : '.';
    t.blanks[b] = p ? b : ' ';
    t.zoneOrChar[b] = p ? b : hi;
    t.numOrBlank[b] = p ? ' ' : lo;
    t.zone[b] = hi;
    t.numeric[b] = lo;
  }
  return t;
}
constexpr Tables tables = makeTables();
static_assert(sizeof(tables.dots) == 256);

// Column heading templates: 20 columns of labels, then 100 data columns.
constexpr int kTemplateLen = 133;
struct Templates {
  char line[3][kTemplateLen];
  char ruler[kTemplateLen];
};
constexpr Templates makeTemplates() {
  Templates t{};
  const char* lead[3] = {"    INPUT   SEL SEL ", "    RECNO   TOT ID. ", "    -----   --- --- "};
  for (int l = 0; l < 3; ++l) {
    for (int i = 0; i < kTemplateLen; ++i) t.line[l][i] = ' ';
    for (int i = 0; i < 20; ++i) t.line[l][i] = lead[l][i];
  }
  for (int i = 0; i < kTemplateLen; ++i) t.ruler[i] = ' ';
  // Data column c sits at index 19 + c, right after the 20 label columns. Tens show their digit,
  // other multiples of five a comma, the rest a dot. Column 30 reads '3' over '0' in the headings,
  // while the one-line ruler shows just the '3'.
  for (int c = 1; c <= 100; ++c) {
    char* r = t.ruler + 19 + c;
    if (c % 10 == 0) {
      t.line[1][19 + c] = char('0' + (c / 10) % 10);
      t.line[2][19 + c] = '0';
      *r = char('0' + (c / 10) % 10);
    } else {
      t.line[2][19 + c] = c % 5 == 0 ? ',' : '.';
      *r = c % 5 == 0 ? ',' : '.';
    }
  }
  // Index 119 is data column 100, whose tens digit wraps to '0'; this '1' above it makes the
  // column read 1, 0, 0 downwards.
  t.line[0][119] = '1';
  return t;
}
constexpr Templates templates = makeTemplates();

// The setting itself is left as given; layouts must use this clamped value, because the templates
// and the print line have no room for more than 100 data columns.
int dataWidth() { return std::clamp(lst.dataWidth, 1, kMaxDataWidth); }
int headerWidth() { return std::clamp(lst.pageWidth, 60, kMaxHeaderWidth); }
bool toListing() { return (lst.dest & kDestListing) != 0; }
bool isRecordType(int t) { return t >= kPtRecN; }

// The print statement being executed, if the current statement is one.
StatementNode* printStatement() {
  StatementNode* s = program.current;
  if (s == nullptr || !isStatement(s)) return nullptr;
  if (!isPrintOpcode(s->opcode)) return nullptr;
  return s;
}

void writeRaw(const char* data, std::size_t n) {
  // The listing may share the terminal with the progress display, which is cleared before the line
  // goes out.
  if (lstOnStream) progressClear();
  if (listfileWrite(lstFd, data, n) != n) {
    std::fprintf(diag(), "Write %s failed.\n", lstNameUsed);
    endProcess(77);
  }
}

// One listing line: text, CR LF, in one write.
void writeListing(const char* text, int32_t len, int32_t lines) {
  outBuf.resize(std::size_t(len) + 2);
  if (len > 0) std::memcpy(outBuf.data(), text, std::size_t(len));
  outBuf[std::size_t(len)] = '\r';
  outBuf[std::size_t(len) + 1] = '\n';
  writeRaw(outBuf.data(), outBuf.size());
  lst.linesLeft -= lines;
}

// Drops at most one line feed, and only when it is the very last byte, then the blanks before it.
// "AB", two blanks and a line feed give 2; a line feed followed by a blank stays in the text.
int32_t trimmed(const char* text, int32_t len) {
  if (len > 0 && text[len - 1] == '\n') --len;
  while (len > 0 && text[len - 1] == ' ') --len;
  return len;
}

// Reads the operator's reply into the LOG statement's REPLY field: at most
// shown characters and never more than the field holds.
void readReply(unsigned char* field, int32_t fieldLen, int32_t shown) {
  // The field is blanked before anything can fail, so a short reply is padded and a console that
  // cannot be opened leaves blanks. In that case UXREPLYL keeps its earlier value.
  if (fieldLen > 0) std::memset(field, ' ', std::size_t(fieldLen));
  if (consoleIn == nullptr) consoleIn = openConsole();
  if (consoleIn == nullptr) {
    errnote(570);
    std::fputc('\n', diag());
    std::fflush(diag());
    return;
  }
  int32_t limit = std::min(shown, fieldLen);
  int32_t stored = 0;
  // Reads to the end of the line even when the limit is reached; otherwise the surplus characters
  // would be taken as the answer to the next prompt.
  for (int c = std::fgetc(consoleIn); c != EOF && c != '\n'; c = std::fgetc(consoleIn)) {
    if (stored < limit) field[stored++] = static_cast<unsigned char>(c);
  }
  rsSetBE(kRsUxreplyl, stored);
}

// Writes one already trimmed line to the diagnostic stream. When a reply is wanted, no line feed
// follows the text, so the operator types right behind the prompt, and the stream is flushed
// before reading. The reply is limited by the prompt's length as well as the field's: a
// 30-character prompt with a 50-byte field stores at most 30 characters.
void writeTerminal(const char* text, int32_t len) {
  StatementNode* s = printStatement();
  // A print statement whose op4 carries the kLenLrecl length with value 0 and is not chained is
  // cut to 80 columns here, then trimmed again. The listing still gets the full line.
  if (s != nullptr && s->op4 != nullptr && s->op4->lenKind == kLenLrecl && s->op4->lenValue == 0 &&
      (s->op4->lenFlags & kFrChained) == 0 && len > 80) {
    len = trimmed(text, 80);
  }
  std::FILE* d = diag();
  if (len > 0) std::fwrite(text, 1, std::size_t(len), d);
  if (replyField != nullptr) {
    std::fflush(d);
    readReply(replyField, replyLength, len);
    return;
  }
  std::fputc('\n', d);
  std::fflush(d);
}

// Lays the page and date fields of the two header lines out for the
// current page width.
void buildHeader() {
  char* h1 = reinterpret_cast<char*>(cmw + kHeadingLine);
  char* h2 = reinterpret_cast<char*>(cmw + kUnderlineLine);
  int hw = headerWidth();
  // Header line 1: two control bytes, then visible column c at h1[c + 1].
  std::memset(h1 + 58, ' ', kHeadingLen - 58);
  std::memset(h2 + 56, ' ', kUnderlineLen - 56);
  std::memcpy(h1 + hw - 25, cmw + kDateAreaOff + 34, 16);
  std::memcpy(h1 + hw - 6, "PAGE9999", 8);
  // Draws 27 dashes, then blanks three of them to leave one rule under the date and one under the
  // page number. At width 132 the date and its dashes take columns 106 to 121, and the page field
  // and its dashes 125 to 132.
  std::memset(h2 + hw - 27, '-', 27);
  std::memset(h2 + hw - 11, ' ', 3);
  lst.headLayout[0] = hw - 26;
  lst.headLayout[1] = 1;
  lst.headLayout[2] = hw - 7;
  lst.headerBuilt = true;
}

void printRuler() { writeListing(templates.ruler, trimmed(templates.ruler, 20 + dataWidth()), 1); }

// Writes the first width columns of the three heading lines. The length label is 8 columns wide to
// match the length field recordPrint puts right behind the data.
void printHeadings(int width, bool withLength) {
  static const char* kLengthLabel[3] = {"  RECORD", "  LENGTH", "  ------"};
  char line[kTemplateLen + 8];
  for (int l = 0; l < 3; ++l) {
    std::memcpy(line, templates.line[l], std::size_t(width));
    int n = width;
    if (withLength) {
      std::memcpy(line + n, kLengthLabel[l], 8);
      n += 8;
    }
    writeListing(line, trimmed(line, n), 1);
  }
}

// Switching between record types prints no new headings, since all of them share one column
// layout. Going from record prints to kPtLine closes the block with a ruler, and lastType is
// changed at once so that the ruler is not repeated.
void columnHeadings(int t) {
  if (isRecordType(lst.lastType)) {
    if (t == kPtLine) {
      printRuler();
      lst.lastType = kPtLine;
    }
    return;
  }
  if (t >= kPtDumpD && t <= kPtDumpDE) {
    printHeadings(19, false);
  } else if (t >= kPtRecN && t <= kPtRecMP) {
    printHeadings(20 + dataWidth(), lst.recLenDisplay != 0);
  }
}

// Starts a new page when the page is used up (or when a numbered line with a
// blank line before it would take the last line), then prints the column
// headings due for type t. ctl is the numbered line's control byte.
void pageBreak(int t, char* ctl) {
  // Without an open listing there is no page to manage, so callers open it first; a terminal-only
  // print leaves the page state alone.
  if (!toListing() || lstFd < 0) return;
  bool zeroCtl = t == kPtNumbered && ctl != nullptr && *ctl == '0';
  if (lst.linesLeft <= 0 || (lst.linesLeft == 1 && zeroCtl)) {
    // Record prints cut off by the page end get their closing ruler on the old page, before
    // linesLeft is refilled.
    if (isRecordType(lst.lastType)) printRuler();
    if (!lst.headerBuilt) buildHeader();
    int hw = headerWidth();
    char* h1 = reinterpret_cast<char*>(cmw + kHeadingLine);
    char* h2 = reinterpret_cast<char*>(cmw + kUnderlineLine);
    ++lst.pageNo;
    // Overwrites the 9999 of the PAGE9999 placeholder, which starts at h1 + hw - 6. The same
    // number goes into UXPGNO in packed form.
    editnum(h1 + hw - 2, lst.pageNo, "0009");
    binpack(runState() + kRsUxpgno, 4, lst.pageNo);
    lst.linesLeft = lst.pageDepth;
    h1[0] = '\n';
    h1[1] = firstPageDone ? '\f' : '\r';
    // The blank line a '0' control byte asks for is produced by the line feed in h1[0], ahead of
    // the form feed. Setting the byte to blank tells numbered that this line has been written.
    if (zeroCtl) {
      writeListing(h1, trimmed(h1, hw + 2), 1);
      *ctl = ' ';
    } else {
      writeListing(h1 + 1, trimmed(h1 + 1, hw + 1), 1);
    }
    writeListing(h2, trimmed(h2, hw), 1);
    // Text and numbered types get an empty line under the header; dump and record types get column
    // headings instead.
    if (t < 10) writeListing("", 0, 1);
    firstPageDone = true;
    // Forgetting the previous type makes columnHeadings print the headings again when a run of
    // record prints or dumps continues on the new page.
    lst.lastType = kPtLine;
  }
  columnHeadings(t);
}

// Opens the listing at the first print that goes to it. A listing closed by
// a close request is not opened again (that would truncate it).
enum OpenState { kClosed = 0, kOpen = 1, kJustOpened = 2 };
// Returns kJustOpened just for the call that opens the file. linesLeft is then 0, so the pageBreak
// that the caller makes next writes the first page header.
OpenState ensureOpen() {
  if (lstFd >= 0) return kOpen;
  if (lstClosed) return kClosed;
  const char* name = lst.listName;
  if (name == nullptr || *name == '\0') name = std::getenv("RSFLST");
  if (name == nullptr || *name == '\0') name = "RSFT.LST";
  // The name is kept for the message of a later failed write, when lst.listName may have been
  // changed.
  std::snprintf(lstNameUsed, sizeof lstNameUsed, "%s", name);
  lstOnStream = true;
  if (strcasecmp(name, "stdout") == 0 || std::strcmp(name, "-") == 0) {
    lstFd = listfileStdout();
  } else if (strcasecmp(name, "stderr") == 0) {
    lstFd = listfileStderr();
  } else {
    lstFd = listfileCreate(name);
    lstOnStream = false;
  }
  if (lstFd < 0) {
    std::fprintf(diag(), "Open %s failed.\n", name);
    endProcess(1);
  }
  lst.linesLeft = 0;
  return kJustOpened;
}

void updateCounters() {
  if (!lst.lineCounters) return;
  rsSetBE(kRsUxlinerem, lst.linesLeft);
  // Lines used so far, header included: with depth 86 and 83 left, UXLINE is 3.
  rsSetBE(kRsUxline, lst.pageDepth - lst.linesLeft);
}

// The next line starts a new page; no line is written.
void forcePage() {
  lst.linesLeft = 0;
  rsSetBE(kRsUxline, 0);
  rsSetBE(kRsUxlinerem, lst.pageDepth);
}

void space(int32_t n) {
  if (n < 1) return;
  OpenState st = ensureOpen();
  if (st == kClosed) return;
  // pageBreak does nothing unless the listing is a destination, so that bit is set for the call
  // and the caller's value restored.
  if (st == kJustOpened) {
    unsigned keep = lst.dest;
    lst.dest = kDestListing;
    pageBreak(kPtSpace, nullptr);
    lst.dest = keep;
  }
  lst.linesLeft -= n;
  // Empty lines that would reach the page end are not written; the page is marked used up instead.
  // After record prints one remaining line counts as full too, because their closing ruler needs
  // it.
  if (lst.linesLeft <= 1 && (lst.linesLeft <= 0 || isRecordType(lst.lastType))) {
    forcePage();
    return;
  }
  lst.dest = kDestListing;
  // All line ends go out in one write through writeRaw, since linesLeft was already reduced above
  // and writeListing would count them again.
  outBuf.resize(std::size_t(n) * 2);
  for (int32_t i = 0; i < n; ++i) {
    outBuf[std::size_t(i) * 2] = '\r';
    outBuf[std::size_t(i) * 2 + 1] = '\n';
  }
  writeRaw(outBuf.data(), outBuf.size());
  updateCounters();
}

void skipTo(int32_t n) {
  // Number of the line that would be written next. With depth 86 and 83 lines left this is 4:
  // skipping to 10 writes six empty lines, skipping to 2 starts a new page, and skipping to 4 does
  // nothing.
  int32_t next = lst.pageDepth - lst.linesLeft + 1;
  if (n < next) {
    forcePage();
  } else if (n > next) {
    space(n - next);
  }
}

void numbered(const void* data, int32_t value) {
  const char* text = static_cast<const char*>(data);
  std::size_t len = text != nullptr ? std::strlen(text) : 0;
  // The number is edited into a copy; the caller's line stays as it was.
  static std::vector<char> copy;
  // At least 10 bytes, so the control byte and nine number positions exist even for null or short
  // text.
  copy.assign(std::max<std::size_t>(len, 10), ' ');
  if (len > 0) std::memcpy(copy.data(), text, len);
  // One remaining line is passed on as well, since pageBreak must see a '0' line that needs two.
  // It gets the address of the copy's control byte and may blank it.
  if (toListing() && ensureOpen() != kClosed && lst.linesLeft <= 1) {
    pageBreak(kPtNumbered, &copy[0]);
  }
  // A value of 0 leaves the nine number positions as the caller supplied them.
  if (value != 0) {
    editnum(&copy[1], value, "000009.  ");
    copy[7] = '.';
  }
  if (copy[0] == '0') lstline("", 0, 1);
  lstline(&copy[1], int32_t(copy.size() - 1), 1);
}

// Columns 1-20 of a record print or dump: input record count, execution
// count, statement number.
void prefix() {
  // Without a shown file or a current statement the counts are edited as 0, so the 20 columns keep
  // their layout.
  const ffc* in = lst.shownFile;
  const StatementNode* s = program.current;
  editnum(col(1), in != nullptr ? in->reccount : 0, "000000009");
  editnum(col(10), s != nullptr ? s->execCount : 0, "000009");
  editnum(col(16), s != nullptr ? s->selid : 0, "0009 ");
}

void translateInto(char* to, const unsigned char* from, int32_t n, const unsigned char* table) {
  for (int32_t i = 0; i < n; ++i) to[i] = char(table[from[i]]);
}

void recordPrint(const unsigned char* data, int32_t len, int t) {
  int dw = dataWidth();
  // Each count is one more than the lines a group writes (blank line included), which leaves room
  // for the ruler that closes the page. kPtRecB writes a blank, a character, a zone and a numeric
  // line, so it needs 5.
  int need = t <= kPtRecC ? 2 : t == kPtRecB ? 5 : 4;
  lst.linesNeeded = need;
  if (toListing() && ensureOpen() != kClosed) {
    // Room is checked once, before the first piece; the further pieces of a long record follow
    // without another page check. Setting linesLeft to 0 makes pageBreak act although some lines
    // remain.
    if (lst.linesLeft < need) lst.linesLeft = 0;
    if (lst.linesLeft < need || t != lst.lastType) pageBreak(t, nullptr);
  }
  blankLine();
  prefix();
  bool showLen = lst.recLenDisplay != 0;
  if (showLen) editnum(col(21 + dw), rsGetBE(kRsUxlrecl), "0000009-");
  int32_t off = 0;
  // The loop body runs once even for an empty record, which then shows its prefix and length. With
  // data width 100, 250 bytes are printed as pieces of 100, 100 and 50.
  do {
    int32_t k = std::min<int32_t>(dw, len - off);
    const unsigned char* p = data + off;
    int firstWidth = 20 + dw + (showLen ? 8 : 0);
    if (t >= kPtRecH) lstline("", 0, 1);
    const unsigned char* first = t == kPtRecN   ? nullptr
                                 : t == kPtRecC ? tables.dots
                                 : t == kPtRecB ? tables.blanks
                                 : t == kPtRecH ? tables.zone
                                                : tables.zoneOrChar;
    if (first == nullptr) {
      if (k > 0) std::memcpy(col(21), p, std::size_t(k));
    } else {
      translateInto(col(21), p, k, first);
    }
    lstline(printLine, firstWidth, 1);
    if (t >= kPtRecH) {
      std::memset(printLine, ' ', sizeof printLine);
      if (t == kPtRecB) {
        translateInto(col(21), p, k, tables.zone);
        lstline(printLine, 20 + k, 1);
      }
      // Byte 0x41 shows as '4' over '1' with kPtRecH, and as 'A' over a blank with the kPtRecM
      // types.
      translateInto(col(21), p, k, t <= kPtRecB ? tables.numeric : tables.numOrBlank);
      lstline(printLine, 20 + k, 1);
    }
    off += k;
    // Later pieces carry neither the prefix nor the length field.
    blankLine();
    showLen = false;
  } while (off < len);
}

// Writes the low 16 bits as four digits, from the right: 0x12C becomes 012C. Higher bits are
// dropped, so dump offsets wrap after FFFF.
void hex4(char* to, uint32_t v) {
  for (int i = 3; i >= 0; --i, v >>= 4) to[i] = kHex[v & 15];
}

void dump(const unsigned char* data, int32_t len, int t) {
  unsigned frameWord = lst.dumpChars;
  bool dumpAll = lst.dumpAll;
  if (const StatementNode* s = printStatement()) {
    // A print statement's own frame characters replace the run-wide ones when given, whereas its
    // DUMPALL flag replaces the run-wide setting in either state.
    if (s->arg != 0) frameWord = unsigned(s->arg) & 0xFFFF;
    dumpAll = (s->rflags & kRfDumpAll) != 0;
  }
  char frame = char(frameWord >> 8), sameFrame = char(frameWord & 0xFF);
  if (t == kPtDumpDX) frame = sameFrame = ' ';
  lst.linesNeeded = 2;
  if (toListing() && ensureOpen() != kClosed) {
    // Record prints are closed with their ruler first. Storing t as the last type keeps pageBreak
    // from being called for the change of type alone.
    if (isRecordType(lst.lastType)) {
      columnHeadings(kPtLine);
      lst.lastType = static_cast<unsigned char>(t);
    }
    // The header line and the first row go on one page, as the record
    // prints keep their line group together.
    if (lst.linesLeft < 2) lst.linesLeft = 0;
    if (lst.linesLeft < 2 || t != lst.lastType) pageBreak(t, nullptr);
  }
  // A group of four bytes takes 13 columns: eight hex digits, a blank and four characters. Width
  // 80 gives 5 groups, or 20 bytes a row, and a line of 79 columns; width 132 would give 9 and is
  // held at 8.
  int g = std::clamp((lst.pageWidth - 15) / 13, 1, 8);
  int32_t r = 4 * g;
  // Column of the left frame. With more than five groups an extra blank column separates the last
  // four, which the hex loop below must allow for in the same way.
  int f = 13 + 9 * g + (g > 5 ? 1 : 0);
  blankLine();
  prefix();
  editnum(col(29), rsGetBE(kRsUxlrecl), "00009-");
  lstline(printLine, 34, 1);
  int32_t off = 0;
  while (off < len) {
    blankLine();
    hex4(col(3), uint32_t(off) & 0xFFFF);
    // Only full rows are compared with the row before, so the first row and a short last row are
    // printed in full. At 32 bytes a row, 100 equal bytes give row 0000, one "=same=" line at 0020
    // standing for two rows, and the last four bytes at 0060.
    if (!dumpAll && off > 0 && len - off >= r &&
        std::memcmp(data + off, data + off - r, std::size_t(r)) == 0) {
      int32_t rows = 1;
      int32_t next = off + r;
      while (len - next >= r && std::memcmp(data + next, data + next - r, std::size_t(r)) == 0) {
        ++rows;
        next += r;
      }
      *col(f) = sameFrame;
      *col(f + r + 1) = sameFrame;
      std::memcpy(col(14), "=same=", 6);
      if (rows >= 2) {
        editnum(col(24), rows, "0000,009");
        std::memcpy(col(33), "lines)", 6);
        // Finds the first character of the edited count to put the parenthesis directly before it.
        // Even a count filling its whole field leaves column 23 free.
        char* c = col(24);
        while (*c == ' ') ++c;
        c[-1] = '(';
      }
      // A run that reaches the end of the data also shows its last offset, as no row follows to
      // tell the length: 96 equal bytes give 0020-005F.
      if (next >= len) {
        *col(7) = '-';
        hex4(col(8), uint32_t(len - 1) & 0xFFFF);
      }
      lstline(printLine, f + r + 1, 1);
      off = next;
      continue;
    }
    int32_t n = std::min(r, len - off);
    for (int i = 0; 4 * i < n; ++i) {
      char* c = col(9 + 9 * i + (g > 5 && i >= g - 4 ? 1 : 0));
      for (int32_t b = 4 * i; b < std::min(4 * i + 4, n); ++b, c += 2) {
        c[0] = kHex[data[off + b] >> 4];
        c[1] = kHex[data[off + b] & 15];
      }
    }
    *col(f) = frame;
    *col(f + r + 1) = frame;
    if (t == kPtDumpD) {
      translateInto(col(f + 1), data + off, n, tables.dots);
    } else if (t != kPtDumpDX) {
      std::memcpy(col(f + 1), data + off, std::size_t(n));
    }
    lstline(printLine, f + r + 1, 1);
    off += n;
  }
  blankLine();
}

}  // namespace

void lstInitSettings() {
  lst.pageDepth = 86;
  lst.pageWidth = 132;
  lst.dataWidth = 100;
  lst.recLenDisplay = 8;
  lst.dumpChars = 0x7C3A;
  lst.dumpAll = false;
  lst.dest = kDestListing;
  lst.headLayout[0] = 96;
  lst.headLayout[1] = 1;
  lst.headLayout[2] = 94;
  lst.linesLeft = 0;
  lst.pageNo = 0;
  lst.lastType = 0;
  lst.linesNeeded = 0;
  lst.headerBuilt = false;
  lst.lineCounters = false;
  lst.printLen = 0;
  lst.listName = nullptr;
  lst.shownFile = nullptr;
  // A second start-up (tests run several jobs) lets go of the old listing.
  if (lstFd >= 0) listfileClose(lstFd);
  lstFd = -1;
  // Lets the next job open a listing again, and its first page header begin with a carriage return
  // instead of a form feed.
  lstClosed = false;
  firstPageDone = false;
  lstNameUsed[0] = '\0';
}

void lstSetName(const char* name) { lst.listName = name; }
void lstDestination(unsigned dest) { lst.dest = dest; }
void lstPrintLength(int32_t len) { lst.printLen = len; }
void lstHeaderRebuild() { lst.headerBuilt = false; }
namespace {
// A console LOG REPLY opened stays with the process: it is the terminal.
void resetListing() {
  lstInitSettings();
  consoleIn = nullptr;
  replyField = nullptr;
  replyLength = 0;
}
// The constant exists for its initializer, which registers the reset during static initialization.
const bool listingReset = registerReset(Layer::Listing, resetListing);
}  // namespace

void lstSetReply(unsigned char* field, int32_t length) {
  replyField = field;
  replyLength = length;
}

void lstSetConsole(std::FILE* in) { consoleIn = in; }

void lstSetPageDepth(int32_t depth) {
  // Lines already used stay the same: going from depth 86 to 60 with 83 left gives 57, still 3
  // used. The result may be zero or negative, and the next page check then starts a new page.
  lst.linesLeft += depth - lst.pageDepth;
  lst.pageDepth = depth;
}

void lstResetPages() {
  lst.linesLeft = 0;
  lst.pageNo = 0;
}

bool lstIsOpen() { return lstFd >= 0; }

// Apart from the first page after opening, no page is started here; a caller that wants breaks
// must call pageBreak before the line.
void lstline(const char* text, int32_t length, int32_t lines) {
  if (text == nullptr) text = "";
  if (length < 0) length = int32_t(std::strlen(text));
  length = trimmed(text, length);
  if (toListing()) {
    OpenState st = ensureOpen();
    if (st == kJustOpened) pageBreak(kPtLine, nullptr);
    if (st != kClosed) writeListing(text, length, lines);
  }
  if ((lst.dest & kDestTerminal) != 0) writeTerminal(text, length);
}

void lstprint(const void* data, int type, int32_t value) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  // Null data prints as length 0 whatever print length is set, which keeps the layouts from
  // reading through it.
  int32_t len = bytes != nullptr ? std::max<int32_t>(lst.printLen, 0) : 0;
  switch (type) {
    case kPtNumbered:
      numbered(data, value);
      break;
    case kPtLine:
      if (toListing() && ensureOpen() != kClosed) pageBreak(kPtLine, nullptr);
      lstline(static_cast<const char*>(data), -1, 1);
      break;
    case kPtClose:
      if (lstFd >= 0) {
        unsigned keep = lst.dest;
        lst.dest = kDestListing;
        // Writes the closing ruler if record prints came last; this must happen while the
        // descriptor is still open.
        columnHeadings(kPtLine);
        lst.dest = keep;
        listfileClose(lstFd);
        lstFd = -1;
        lstClosed = true;
      }
      return;
    case kPtSpace:
      space(value);
      // Spacing and skipping leave lastType alone, so record prints that continue on the same page
      // get no second set of headings.
      return;
    case kPtSkip:
      skipTo(value);
      return;
    case kPtText:
    case kPtTextReport:
      if (toListing() && ensureOpen() != kClosed) pageBreak(type, nullptr);
      lstline(reinterpret_cast<const char*>(bytes), len, 1);
      break;
    case kPtDumpD:
    case kPtDumpDX:
    case kPtDumpDA:
    case kPtDumpDE:
      dump(bytes, len, type);
      break;
    case kPtRecN:
    case kPtRecC:
    case kPtRecH:
    case kPtRecB:
    case kPtRecM:
    case kPtRecMC:
    case kPtRecMP:
      recordPrint(bytes, len, type);
      break;
    default:
      std::fprintf(diag(), "Print Type 0x%x invalid.\n", unsigned(type));
      endProcess(5);
  }
  // A terminal-only print does not count as the last type, so it cannot disturb the headings of
  // the listing.
  if (toListing()) lst.lastType = static_cast<unsigned char>(type);
  updateCounters();
}

}  // namespace rsf
