// The paged listing: its file, page header, page breaks, column headings,
// record prints and dumps, and the terminal echo of LOG/PLOG output with the
// operator reply of LOG REPLY. This module is the only writer of the listing.
// It leaves to its callers: what to print and where to (they set the
// destination, the print length and the reply field before each request), the
// heading text of cmw (the run driver lays it out), and the summary's layout
// (summaryReport).
//
// Every print goes through lstprint with one of the print types below; every
// line through lstline. Lines end in CR LF in the listing and in LF on the
// diagnostic stream.
#pragma once
#include <cstdint>
#include <cstdio>

namespace rsf {

struct ffc;

// Print types of lstprint. The record and dump types double as the TYPE
// values a PRINT, PLOG or LOG statement keeps in its subcode.
constexpr int kPtNumbered = 1;    // carriage-control byte, 9 number positions, text
constexpr int kPtLine = 2;        // zero-terminated text
constexpr int kPtClose = 4;       // end the listing
constexpr int kPtSpace = 5;       // value: empty lines
constexpr int kPtSkip = 6;        // value: line of the page to continue on
constexpr int kPtText = 8;        // TYPE S, LOG without TYPE: bytes as one line
constexpr int kPtTextReport = 9;  // every print compiled under REPORT
constexpr int kPtDumpD = 11;      // dump, character part through the dots table
constexpr int kPtDumpDX = 12;     // dump without character part
constexpr int kPtDumpDA = 13;     // dump, character part untranslated
constexpr int kPtDumpDE = 14;     // dump, character part untranslated
constexpr int kPtRecN = 16;       // one line, untranslated
constexpr int kPtRecC = 17;       // one line through the dots table
constexpr int kPtRecH = 18;       // zone line, numeric line
constexpr int kPtRecB = 19;       // blanks-table line, zone line, numeric line
constexpr int kPtRecM = 20;       // zone-or-char line, numeric-or-blank line
constexpr int kPtRecMC = 21;      // as kPtRecM
constexpr int kPtRecMP = 22;      // as kPtRecM

// Destination bits of a print.
constexpr unsigned kDestListing = 0x01;
constexpr unsigned kDestTerminal = 0x02;

// The widest layouts the print line, the heading templates and the 160-byte
// header lines hold. Larger settings are accepted; the listing then works
// with these limits (a record wider than the data width is always split).
constexpr int kMaxDataWidth = 100;
constexpr int kMaxHeaderWidth = 158;

// Listing settings and state, one per run. The run driver's start-up calls
// lstInitSettings; OPTION and the per-statement listing options change the
// width/depth fields and call lstHeaderRebuild where the header depends on them.
struct ListingSettings {
  int32_t pageDepth;       // PD: lines per page including the header lines
  int32_t pageWidth;       // PW
  int32_t dataWidth;       // DW: data bytes per line of a record print
  int32_t recLenDisplay;   // 0 off; else the record length follows the data
  uint16_t dumpChars;      // high byte: dump frame; low byte: "=same=" frame
  bool dumpAll;            // DUMPALL run-wide: repeated dump rows in full
  unsigned dest;           // kDestListing and/or kDestTerminal
  int32_t headLayout[3];   // heading layout: date column, built mark, page column
  int32_t linesLeft;       // lines left on the page; <= 0 forces a new page
  int32_t pageNo;          // last page started
  unsigned char lastType;  // print type of the last print to the listing
  int32_t linesNeeded;     // lines the current print needs on the page
  bool headerBuilt;        // cleared by lstHeaderRebuild
  bool lineCounters;       // some statement names UXLINE: keep UXLINE/UXLINEREM
  int32_t printLen;        // bytes printed by the record, text and dump types
  const char* listName;    // -lst name; null: RSFLST, else "RSFT.LST"
  const ffc* shownFile;    // the file whose input count record prints show (the I/O executor sets it)
};
extern ListingSettings lst;

// Start values: PD 86, PW 132, DW 100, record length 8, dump characters
// '|' ':', listing output on and terminal echo off, heading layout 96 1 94,
// no page started, listing closed. Does not touch cmw.
void lstInitSettings();

// The listing name given by -lst; the text must live to the end of the run.
void lstSetName(const char* name);

// Sets where the next prints go (kDestListing, kDestTerminal or both).
void lstDestination(unsigned dest);

// Sets the number of bytes the record, text and dump types print.
void lstPrintLength(int32_t len);

// Makes the next print lay the page header out again (after PW, DW, PRRECLEN).
void lstHeaderRebuild();

// Changes the page depth; the lines left on the current page change by the
// same amount (PAGEDEPTH of OPTION and of PRINT/PLOG/LOG).
void lstSetPageDepth(int32_t depth);

// Makes the next line start a new page numbered from 1 (REPORT).
void lstResetPages();

// The REPLY field of the LOG print about to be made: each line the print
// writes to the terminal is followed by reading the operator's reply into
// these length bytes. The print executor resolves the field, sets it before
// the print and clears it (null) after; null means no reply is read.
void lstSetReply(unsigned char* field, int32_t length);

// Hands in the stream LOG REPLY reads answers from, in place of the console
// it would open at the first reply (tests; null: open the console again).
void lstSetConsole(std::FILE* in);

// True once the listing file has been opened.
bool lstIsOpen();

// Prints data of the given type; value is the statement number for
// kPtNumbered, the count for kPtSpace and the line for kPtSkip. The data is
// only read (kPtNumbered edits its number into a copy). A type not listed
// above writes "Print Type 0x.. invalid." and ends the process with status 5;
// a listing that cannot be opened ends it with 1, a short write with 77.
void lstprint(const void* data, int type, int32_t value);

// Writes one line to the current destination. A negative length means the
// text is zero-terminated. A trailing line feed and then trailing blanks are
// dropped. lines is what the line counts against the page (0 for lines
// already counted).
void lstline(const char* text, int32_t length, int32_t lines);

}  // namespace rsf
