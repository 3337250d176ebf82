// rsfcopy's reader, layout and names: small copybooks against layouts
// worked out by hand, the messages for what cannot be laid out, the EQU
// text, and the sample layouts against the positions published with the
// sample data.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "copybook/entries.h"
#include "copybook/layout.h"
#include "copybook/output.h"
#include "copybook/reader.h"

namespace rsf {
namespace {

// Drops the line feed but keeps a carriage return, so the CR LF case hands the reader lines that
// still end in CR. A line feed at the end of the text adds no empty last line, and an empty text
// gives no lines at all.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The outcome of one run through all the stages. The rows refer to items by their index in layout,
// so they mean something only together with the layout held here. When ok is false, shown stays
// empty and messages tells why.
struct Laid {
  bool ok = false;
  CbLayout layout;
  std::vector<CbRow> rows;
  std::vector<std::string> shown;     // "NAME start-end type [digits.scale]"
  std::vector<std::string> messages;  // "line: text"
};

// Runs the same chain for every test: lines to tokens, tokens to entries in the layout, the
// layout's positions and sizes, then the named rows. Each row is also put into a short text, so
// that a test can state a whole layout as a list of strings.
Laid layLines(const std::vector<std::string>& lines, const std::string& prefix = "",
              CbFormat format = CbFormat::Auto) {
  Laid r;
  std::vector<CbToken> tokens;
  std::vector<CbMessage> msgs;
  // The && chain stops at the first stage that fails, so a later stage never works on half-built
  // input, and the messages of a failed run come from that stage or the ones before it.
  r.ok = readTokens(lines, format, &tokens, &msgs) && parseEntries(tokens, &r.layout, &msgs) &&
         layOut(&r.layout, &msgs) && cbNameRows(r.layout, prefix, &r.rows, &msgs);
  // The messages are copied before the test of ok, because the error tests need them just when the
  // run has failed.
  for (const CbMessage& m : msgs) r.messages.push_back(std::to_string(m.line) + ": " + m.text);
  if (!r.ok) return r;
  for (const CbRow& row : r.rows) {
    const CbItem& it = r.layout.items[size_t(row.item)];
    // The end position is inclusive, hence the - 1: a field at 3 with length 4 shows as 3-6. A row
    // for a whole table is shown as C whatever its element type is, so AMT, packed and OCCURS 3,
    // gives "AMT 1-9 C" and then "AMT_1 1-3 P 5.0".
    std::string s = (row.name.empty() ? "FILLER" : row.name) + " " + std::to_string(row.start) + "-" +
                    std::to_string(row.start + row.length - 1) + " " + (row.wholeTable ? 'C' : it.type);
    // Digits and scale are shown for numeric items with nothing below them. They do not depend on
    // the type letter: a field with a separate sign is typed C but still numeric, so it shows as
    // "S1 1-4 C 3.0", while COMP-1 shows no digits.
    if (it.numeric && !row.wholeTable && it.children.empty()) {
      s += " " + std::to_string(it.digits) + "." + std::to_string(it.scale);
    }
    r.shown.push_back(s);
  }
  return r;
}

// The format is left at Auto, so the columns of a test's text decide how it is read. Text that
// starts its level number in column 1, as most cases here do, is free form; the CR LF case is
// indented as fixed form needs.
Laid lay(const std::string& text, const std::string& prefix = "") {
  return layLines(splitLines(text), prefix);
}

// Turns a list into one text, one entry a line. Comparing two such texts checks order and number
// of rows as well as their content, and a failure prints both lists in full.
std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += x + "\n";
  return s;
}

// Rows come in the order of the copybook, groups before their members, with 66 names after the
// record's own fields. A table gives one row for the whole and then a full set of rows for each
// occurrence. Subscripts run from the outer table inwards: with 3 one-byte UB in each TB, VB_2_3
// is at (2 - 1) * 3 + 3 = 6.
TEST(Copybook, Layouts) {
  struct Case {
    const char* what;
    const char* copybook;
    // Each entry must match the text layLines builds, including its single blanks. FILLER stands
    // for a row whose name is empty, whether the copybook wrote the word FILLER or left the name
    // out.
    std::vector<std::string> rows;
  };
  // Sizes to check a new row against: binary takes 2 bytes up to 4 digits, 4 up to 9 and 8 up to
  // 18. Packed takes digits / 2 + 1 bytes, rounding the division down, so 3 digits need 2, 6 need
  // 4 and 17 need 9. A P position moves the scale but takes no byte: 9(3)PP is 3 bytes with scale
  // -2, and SVPP99 is 2 bytes with scale 4.
  const Case cases[] = {
      {"binary sizes follow the digits; COMP-1 and COMP-2 are 4 and 8 bytes",
       "01 REC1.\n"
       "   05 B1 PIC S9(4) COMP.\n"
       "   05 B2 PIC S9(5) BINARY.\n"
       "   05 B3 PIC 9(9) COMP-4.\n"
       "   05 B4 PIC S9(10) COMP-5.\n"
       "   05 B5 PIC S9(18) COMPUTATIONAL.\n"
       "   05 F1 COMP-1.\n"
       "   05 F2 USAGE IS COMP-2.\n",
       {"REC1 1-38 C", "B1 1-2 B 4.0", "B2 3-6 B 5.0", "B3 7-10 B 9.0", "B4 11-18 B 10.0", "B5 19-26 B 18.0",
        "F1 27-30 C", "F2 31-38 C"}},
      {"packed and zoned numbers with their scale, P positions included",
       "01 REC1.\n"
       "   05 P1 PIC S9(3) COMP-3.\n"
       "   05 P2 PIC 9(4)V99 PACKED-DECIMAL.\n"
       "   05 Z1 PIC S9(5)V9(2).\n"
       "   05 Z2 PIC 9(3)PP.\n"
       "   05 Z3 PIC SVPP99.\n"
       "   05 P3 PICTURE IS S9(15)V99 COMPUTATIONAL-3.\n",
       {"REC1 1-27 C", "P1 1-2 P 3.0", "P2 3-6 P 6.2", "Z1 7-13 Z 7.2", "Z2 14-16 Z 3.-2", "Z3 17-18 Z 2.4",
        "P3 19-27 P 17.2"}},
      {"separate and leading signs keep their true size and are typed C",
       "01 REC1.\n"
       "   05 S1 PIC S9(3) SIGN LEADING SEPARATE.\n"
       "   05 S2 PIC S9(3) SIGN IS TRAILING SEPARATE CHARACTER.\n"
       "   05 S3 PIC S9(3) LEADING.\n"
       "   05 S4 PIC S9(3) TRAILING.\n"
       "   05 GRP SIGN LEADING SEPARATE.\n"
       "      10 S5 PIC S99.\n"
       "      10 U5 PIC 99.\n",
       {"REC1 1-19 C", "S1 1-4 C 3.0", "S2 5-8 C 3.0", "S3 9-11 C 3.0", "S4 12-14 Z 3.0", "GRP 15-19 C",
        "S5 15-17 C 2.0", "U5 18-19 Z 2.0"}},
      {"edited pictures: every editing character is a byte, CR and DB two",
       "01 REC1.\n"
       "   05 E1 PIC ZZ,ZZ9.99-.\n"
       "   05 E2 PIC $$$9.99CR.\n"
       "   05 E3 PIC XXXBXX/99.\n"
       "   05 E4 PIC ***9.\n"
       "   05 E5 PIC 99/99/99.\n"
       "   05 E6 PIC +(4)9DB.\n"
       "   05 A1 PIC A(5).\n",
       {"REC1 1-52 C", "E1 1-10 C", "E2 11-19 C", "E3 20-28 C", "E4 29-32 C", "E5 33-40 C", "E6 41-47 C",
        "A1 48-52 C"}},
      {"nested tables: a whole-table row, then each occurrence with its subscripts",
       "01 REC1.\n"
       "   05 TB OCCURS 2.\n"
       "      10 UB OCCURS 3 TIMES.\n"
       "         15 VB PIC X.\n"
       "   05 WB PIC X(2).\n",
       {"REC1 1-8 C", "TB 1-6 C", "TB_1 1-3 C", "UB_1 1-3 C", "UB_1_1 1-1 C", "VB_1_1 1-1 C", "UB_1_2 2-2 C",
        "VB_1_2 2-2 C", "UB_1_3 3-3 C", "VB_1_3 3-3 C", "TB_2 4-6 C", "UB_2 4-6 C", "UB_2_1 4-4 C",
        "VB_2_1 4-4 C", "UB_2_2 5-5 C", "VB_2_2 5-5 C", "UB_2_3 6-6 C", "VB_2_3 6-6 C", "WB 7-8 C"}},
      {"an elementary table",
       "01 REC1.\n"
       "   05 AMT PIC S9(5) COMP-3 OCCURS 3.\n"
       "   05 TAIL PIC X.\n",
       {"REC1 1-10 C", "AMT 1-9 C", "AMT_1 1-3 P 5.0", "AMT_2 4-6 P 5.0", "AMT_3 7-9 P 5.0", "TAIL 10-10 C"}},
      {"REDEFINES starts where the item it names starts; the next field follows the larger",
       "01 REC1.\n"
       "   05 AX PIC X(4).\n"
       "   05 BX REDEFINES AX.\n"
       "      10 B1 PIC 99.\n"
       "      10 B2 PIC 99.\n"
       "   05 SX PIC X(2).\n"
       "   05 LX REDEFINES SX PIC X(3).\n"
       "   05 CX PIC X.\n",
       {"REC1 1-8 C", "AX 1-4 C", "BX 1-4 C", "B1 1-2 Z 2.0", "B2 3-4 Z 2.0", "SX 5-6 C", "LX 5-7 C",
        "CX 8-8 C"}},
      {"a copybook without its 01: the top items follow each other in one record",
       "05 XX PIC X(2).\n"
       "05 YY PIC 9(3).\n"
       "05 GRP.\n"
       "   10 Z1 PIC X.\n",
       {"XX 1-2 C", "YY 3-5 Z 3.0", "GRP 6-6 C", "Z1 6-6 C"}},
      {"two 01 records both start at 1",
       "01 HDR.\n"
       "   05 HDR-TYPE PIC X.\n"
       "01 DTL.\n"
       "   05 DTL-TYPE PIC X.\n"
       "   05 DTL-AMT PIC S9(7)V99 COMP-3.\n"
       "01 DTL2 REDEFINES DTL PIC X(8).\n",
       {"HDR 1-1 C", "HDR_TYPE 1-1 C", "DTL 1-6 C", "DTL_TYPE 1-1 C", "DTL_AMT 2-6 P 9.2", "DTL2 1-8 C"}},
      {"a name that two fields share gets its groups' names",
       "01 REC1.\n"
       "   05 START-DATE.\n"
       "      10 YY PIC 99.\n"
       "      10 MM PIC 99.\n"
       "   05 END-DATE.\n"
       "      10 YY PIC 99.\n"
       "      10 MM PIC 99.\n",
       {"REC1 1-8 C", "START_DATE 1-4 C", "START_DATE_YY 1-2 Z 2.0", "START_DATE_MM 3-4 Z 2.0",
        "END_DATE 5-8 C", "END_DATE_YY 5-6 Z 2.0", "END_DATE_MM 7-8 Z 2.0"}},
      {"66 RENAMES spans from the first field to the end of the second",
       "01 REC1.\n"
       "   05 AX PIC X(2).\n"
       "   05 BX PIC X(3).\n"
       "   05 CX PIC S9(4) COMP.\n"
       "66 AB RENAMES AX THRU BX.\n"
       "66 BONLY RENAMES BX.\n",
       {"REC1 1-7 C", "AX 1-2 C", "BX 3-5 C", "CX 6-7 B 4.0", "AB 1-5 C", "BONLY 3-5 C"}},
      {"VALUE, 88 levels, group USAGE, keys and indexes, JUST, BLANK WHEN ZERO pass over",
       "01 REC1.\n"
       "   05 FLAGS PIC X VALUE 'Y'.\n"
       "      88 FLAG-ON VALUE 'Y' 'y'.\n"
       "      88 FLAG-OFF VALUES ARE 'N' THRU 'n'.\n"
       "   05 GRP USAGE COMP-3.\n"
       "      10 G1 PIC S9(5) VALUE ZERO.\n"
       "      10 G2 PIC S9(3) VALUE -12.\n"
       "   05 TB OCCURS 2 ASCENDING KEY IS TB-K INDEXED BY TX TY.\n"
       "      10 TB-K PIC X JUST RIGHT.\n"
       "   05 NUM PIC 9(3) BLANK WHEN ZERO SYNC.\n"
       "   05 FILLER PIC X(2) VALUE SPACES.\n"
       "   05 PIC X.\n",
       {"REC1 1-14 C", "FLAGS 1-1 C", "GRP 2-6 C", "G1 2-4 P 5.0", "G2 5-6 P 3.0", "TB 7-8 C", "TB_1 7-7 C",
        "TB_K_1 7-7 C", "TB_2 8-8 C", "TB_K_2 8-8 C", "NUM 9-11 Z 3.0", "FILLER 12-13 C", "FILLER 14-14 C"}},
      {"a table of varying size at the end, laid out for its largest count",
       "01 REC1.\n"
       "   05 NUM PIC 9(2).\n"
       "   05 TB OCCURS 1 TO 3 TIMES DEPENDING ON NUM OF REC1.\n"
       "      10 EV PIC X(2).\n",
       {"REC1 1-8 C", "NUM 1-2 Z 2.0", "TB 3-8 C", "TB_1 3-4 C", "EV_1 3-4 C", "TB_2 5-6 C", "EV_2 5-6 C",
        "TB_3 7-8 C", "EV_3 7-8 C"}},
      {"fixed form with CR LF line ends",
       "      * a comment\r\n"
       "       01  REC1.\r\n"
       "           05  AX PIC X(3).\r\n"
       "           05  BX PIC S9(3)V99 COMP-3.\r\n",
       {"REC1 1-6 C", "AX 1-3 C", "BX 4-6 P 5.2"}},
      {"free form: *> comments, lower case, commas and semicolons as separators",
       "*> a comment line\n"
       "01 rec1.   *> the record\n"
       "  05 first-name pic x(10), value 'a. b'.\n"
       "  05 amount pic s9(5)v99; comp-3.\n",
       {"REC1 1-14 C", "FIRST_NAME 1-10 C", "AMOUNT 11-14 P 7.2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Laid r = lay(c.copybook);
    // The run must succeed before the rows are compared, since a failed run leaves shown empty.
    // The messages are printed so that the refused clause can be seen.
    ASSERT_TRUE(r.ok) << joined(r.messages);
    EXPECT_EQ(joined(c.rows), joined(r.shown));
  }
}

// Fixed form: sequence numbers in 1-6, the indicator in 7, code in 8-72 and
// an identification area after it; a literal continued on the next line.
TEST(Copybook, FixedForm) {
  // Builds one 80-column line: six columns of sequence number, the indicator, then code padded or
  // cut to column 72. IDENT001 fills columns 73 to 80, so a reader that took in the identification
  // area would meet stray words in every entry.
  auto line = [](const std::string& seq, char ind, const std::string& code) {
    std::string l = seq + ind + code;
    l.resize(72, ' ');
    return l + "IDENT001";
  };
  // The literal is left open at the end of this line on purpose. The '-' line after it goes on
  // with a new quote, and only there is the literal closed.
  std::string longValue = "     05  AX  PIC X(60) VALUE 'ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567";
  // The comment, new-page and 'D' lines must give no field, so neither NOT-A-FIELD nor DBG may
  // appear. CX runs over two lines without a continuation mark because it breaks between words.
  // LONG-NA breaks inside a word, so it needs the '-' line to become LONG-NAME.
  const std::vector<std::string> lines = {
      line("000100", ' ', " 01  REC1."),
      line("000200", '*', " a comment: 05 NOT-A-FIELD PIC X."),
      line("000300", '/', " a new page"),
      line("000400", ' ', longValue),
      line("000500", '-', "        '89ABCDEF'."),
      line("000600", 'D', "    05  DBG PIC X."),
      line("000700", ' ', "    05  BX  PIC 9(3)."),
      line("000800", ' ', "    05  CX  PIC X(2)"),
      line("000900", ' ', "          VALUE 'XY'."),
      line("001000", ' ', "    05  LONG-NA"),
      line("001100", '-', "    ME PIC X."),
  };
  EXPECT_EQ(CbFormat::Fixed, detectFormat(lines));
  Laid r = layLines(lines);
  ASSERT_TRUE(r.ok) << joined(r.messages);
  // The four fields take 60 + 3 + 2 + 1 = 66 bytes. The length of AX comes from its PICTURE, not
  // from its literal.
  EXPECT_EQ("REC1 1-66 C\nAX 1-60 C\nBX 61-63 Z 3.0\nCX 64-65 C\nLONG_NAME 66-66 C\n", joined(r.shown));
}

TEST(Copybook, FormDetection) {
  struct Case {
    std::vector<std::string> lines;
    CbFormat want;
  };
  // Columns 1 to 7 carry the evidence: blanks or a sequence number in front, or a '*' in column 7,
  // speak for fixed form. In "01  DTAR020." the level number and the start of the name already
  // stand there, which makes it free. The >>SOURCE line settles the form by itself, although the
  // line after it is indented like fixed form.
  const Case cases[] = {
      {{"       01  REC1.", "           05 A PIC X."}, CbFormat::Fixed},
      {{"000100 01  REC1.", "000200     05 A PIC X."}, CbFormat::Fixed},
      {{"      * comment", "       01  REC1."}, CbFormat::Fixed},
      {{"01 R.", "   05 A PIC X."}, CbFormat::Free},
      {{"01  DTAR020.", "    03 A PIC X."}, CbFormat::Free},
      {{"  01 R.", "    05 A PIC X."}, CbFormat::Free},  // two words in columns 1-6
      {{">>SOURCE FORMAT IS FREE", "       01 R."}, CbFormat::Free},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    EXPECT_EQ(c.want, detectFormat(c.lines));
  }
}

// Each copybook breaks one rule, and the first message must name both the clause and its line.
// Since the whole text is compared, a change to the wording of a message has to be made here too.
TEST(Copybook, Errors) {
  struct Case {
    const char* copybook;
    const char* message;  // the first message, with its line
  };
  const Case cases[] = {
      {"01 REC1.\n   05 AX PIC Q(3).\n", "2: PICTURE Q(3): the character 'Q' is not laid out"},
      {"01 REC1.\n   05 AX PIC X(0).\n", "2: PICTURE X(0): a repeat count must be 1 or more"},
      {"01 REC1.\n   05 AX PIC X(3\n", "2: PICTURE X(3: a repeat count is not closed by ')'"},
      {"01 REC1.\n   05 AX PIC S9(3)X.\n", "2: PICTURE S9(3)X: S, V or P with X or A"},
      {"01 REC1.\n   05 AX PIC 9(3)V9V9.\n", "2: PICTURE 9(3)V9V9: V stands more than once"},
      {"01 REC1.\n   05 AX PIC S9(32).\n", "2: PICTURE S9(32): more than 31 digits"},
      {"01 REC1.\n   05 AX PIC X.\n   05 BX REDEFINES ZZ PIC X.\n",
       "3: REDEFINES ZZ: no item of that name before it at its level"},
      {"01 REC1.\n   05 AX PIC S9(19) COMP.\n", "2: binary of 19 digits: more than 18 do not fit 8 bytes"},
      {"01 REC1.\n   05 AX PIC X(3) COMP-3.\n",
       "2: PICTURE X(3) is not numeric, so it cannot be binary or packed"},
      {"01 REC1.\n   05 AX PIC S9(4) COMP SYNC.\n",
       "2: SYNCHRONIZED binary: the alignment bytes are not laid out"},
      {"01 REC1.\n   05 AX PIC 9(3) SIGN LEADING.\n", "2: SIGN clause on a field without S"},
      {"01 REC1.\n   05 AX USAGE INDEX.\n", "2: USAGE INDEX is not laid out"},
      {"01 REC1.\n   05 AX POINTER.\n", "2: USAGE POINTER is not laid out"},
      {"01 REC1.\n   05 AX COMP-1 PIC 9.\n", "2: COMP-1 and COMP-2 take no PICTURE"},
      {"01 REC1.\n   05 NUM PIC 9.\n   05 TB OCCURS 1 TO 2 DEPENDING ON NUM.\n      10 EV PIC X.\n"
       "   05 AFTER PIC X.\n",
       "5: AFTER follows the table TB of varying size (line 3); only the end of a record may vary"},
      {"01 REC1.\n   05 TB OCCURS 1 TO 2 DEPENDING ON NONE.\n      10 EV PIC X.\n",
       "2: DEPENDING ON NONE: no such field in the record"},
      {"01 REC1.\n   05 TB OCCURS 2.\n      10 NUM PIC 9.\n      10 UB OCCURS 1 TO 2 DEPENDING ON NUM.\n"
       "         15 EV PIC X.\n",
       "4: a table of varying size inside another table is not laid out"},
      {"01 REC1.\n   05 TB OCCURS 1 TO 2 PIC X.\n", "2: OCCURS 1 TO 2 needs DEPENDING ON"},
      {"01 REC1.\n   05 TB OCCURS 0 PIC X.\n", "2: OCCURS needs a count of 1 or more"},
      {"01 REC1.\n   05 GRP PIC X.\n      10 CX PIC X.\n", "2: GRP has a PICTURE and items below it"},
      {"01 REC1.\n   05 AX.\n", "2: AX has no PICTURE and no items below it"},
      {"01 REC1.\n   05 AX PIC X WIBBLE.\n", "2: 'WIBBLE' is no clause rsfcopy knows"},
      {"01 REC1.\n   05 AX PIC X\n   05 BX PIC X.\n", "2: the entry ends without a period before level 05"},
      {"01 REC1.\n   05 AX PIC X VALUE 'A'\n   05 BX PIC X.\n",
       "2: the entry ends without a period before level 05"},
      {"01 REC1.\n   05 AX.\n      10 BX PIC X.\n    07 CX PIC X.\n",
       "4: level 7 matches no level of the groups above it"},
      {"01 REC1.\n   05 AX PIC X VALUE 'AB.\n", "2: a literal is not closed"},
      {"01 REC1.\n   COPY OTHER.\n", "2: COPY is not expanded: lay out the copybook it names on its own"},
      {"01 REC1.\n   50 AX PIC X.\n", "2: level 50 is no level number (01-49, 66, 77, 88)"},
      {"01 REC1.\n   05 AX PIC X.\n66 BX RENAMES QQ.\n", "3: RENAMES QQ: no such field"},
      {"01 REC1.\n   05 PTR PIC X.\n", "2: the name PTR is a word of the control language; give a --prefix"},
      {"01 REC1.\n   05 C PIC X.\n", "2: the name C is a word of the control language; give a --prefix"},
      {"01 REC1.\n   05 XX PIC X OCCURS 2.\n   05 XX-1 PIC X.\n",
       "3: the name XX_1 is also the name of a field of line 2"},
      {"01 REC1.\n   05 AX.\n      10 DV PIC X.\n   05 AX.\n      10 DV PIC X.\n",
       "4: the field AX has the name of line 2 and no group name tells them apart"},
      {"01 REC1.\n   05 AX PIC X(999999999).\n   05 BX PIC X(999999999).\n   05 CX PIC X(999999999).\n",
       "4: the record is longer than 2147483647 bytes"},
      {"01 REC1.\n   05 TB OCCURS 99999 TIMES.\n      10 UB OCCURS 99999 TIMES.\n         15 VB PIC "
       "X(999).\n",
       "2: the table is longer than a record may be"},
      {"01 REC1.\n   05 TB OCCURS 100 TIMES.\n      10 UB OCCURS 100 TIMES.\n         15 VB PIC X.\n",
       "3: the tables would name more than 10000 fields"},
      {"", "0: the copybook describes no field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copybook);
    Laid r = lay(c.copybook);
    EXPECT_FALSE(r.ok);
    // Stops the test before messages[0] is read, which would be out of range if a run failed
    // without saying why.
    ASSERT_FALSE(r.messages.empty());
    EXPECT_EQ(c.message, r.messages[0]);
  }
}

// A word of the control language is fine once a prefix stands in front.
TEST(Copybook, PrefixAvoidsControlWords) {
  // The prefix is given in lower case and comes out as IN_, upper-cased like the names. It goes in
  // front of every name, the record's own included, not only those that clash.
  Laid r = lay("01 R.\n   05 PTR PIC X.\n   05 A PIC X.\n", "in_");
  ASSERT_TRUE(r.ok) << joined(r.messages);
  EXPECT_EQ("IN_R 1-2 C\nIN_PTR 1-1 C\nIN_A 2-2 C\n", joined(r.shown));
  // A hyphen is refused in a prefix, while hyphens in copybook names are turned into underscores.
  // The empty string is refused here too, although lay passes it by default to mean that there is
  // no prefix.
  EXPECT_TRUE(cbValidPrefix("IN_2"));
  EXPECT_FALSE(cbValidPrefix("IN-"));
  EXPECT_FALSE(cbValidPrefix(""));
}

// The FILLER gets no symbols but its byte counts, so SALE is 4 + 3 + 1 = 8 long. QTY follows the 4
// bytes of ITEM-NO at position 5, and its 5 packed digits take 3 bytes.
TEST(Copybook, EquText) {
  Laid r =
      lay("01 SALE.\n"
          "   05 ITEM-NO PIC X(4).\n"
          "   05 QTY     PIC S9(5) COMP-3.\n"
          "   05 FILLER  PIC X.\n");
  ASSERT_TRUE(r.ok) << joined(r.messages);
  // The text is compared to the last blank. Values line up one column past the longest symbol,
  // ITEM_NO.POS with 11 characters, so SALE is followed by 8 blanks. The symbol has the
  // underscore, while the remark keeps the name as the copybook spells it. The file name goes only
  // into the heading; no file of that name is read.
  EXPECT_EQ(
      "* Symbols of the copybook sale.cpy, written by rsfcopy.\n"
      "* For a field NAME: P NAME is its bytes (position LEN length); NAME.T is\n"
      "* the typed field (length AT position TYPE t) for conditions and\n"
      "* arithmetic; NAME.POS and NAME.LEN are its position and length.\n"
      "* Positions count from 1 at the first byte of the record.\n"
      "EQU SALE        1 LEN 8             * SALE\n"
      "EQU SALE.T      8 AT 1 TYPE C\n"
      "EQU SALE.POS    1\n"
      "EQU SALE.LEN    8\n"
      "EQU ITEM_NO     1 LEN 4             * ITEM-NO PIC X(4)\n"
      "EQU ITEM_NO.T   4 AT 1 TYPE C\n"
      "EQU ITEM_NO.POS 1\n"
      "EQU ITEM_NO.LEN 4\n"
      "EQU QTY         5 LEN 3             * QTY PIC S9(5) COMP-3\n"
      "EQU QTY.T       3 AT 5 TYPE P\n"
      "EQU QTY.POS     5\n"
      "EQU QTY.LEN     3\n",
      cbEquText(r.layout, r.rows, "sale.cpy"));
}

// The sample copybooks, written from the layouts published with the sample
// data, give exactly the published positions (1-based, data bytes only).
TEST(Copybook, SampleLayoutsAgreeWithPublishedPositions) {
  struct Field {
    const char* name;
    // Both ends count from 1 and are inclusive, so a field's length is to - from + 1: DTAR020_DATE
    // at 11 to 14 has 4 bytes.
    int from, to;
    char type;
  };
  struct Sample {
    const char* dir;  // the end-to-end case that runs a job on the layout
    const char* file;
    std::vector<Field> fields;
    const char* record;  // the record length line of the layout table
  };
  // Only the fixed part of the customer record, which ends at byte 58. The transactions after it
  // take 25 bytes each and up to 5 occur, so the record line below reads 58 to 58 + 125 = 183
  // bytes.
  std::vector<Field> cust = {{"CUSTOMER_ID", 1, 6, 'Z'},
                             {"CUSTOMER_NAME", 7, 26, 'C'},
                             {"CUSTOMER_ADDRESS", 27, 46, 'C'},
                             {"CUSTOMER_PHONE", 47, 54, 'C'},
                             {"TRANSACTION_NBR", 55, 58, 'B'}};
  // The field lists need not be complete: rows that are not listed go unchecked, but the record
  // line still covers them. The last field listed for DALYTRAN_RECORD ends at 330, while its
  // record is 350 bytes long.
  const Sample samples[] = {
      {"copybook-dtar020",
       "dtar020.cpy",
       {{"DTAR020_KEYCODE_NO", 1, 8, 'C'},
        {"DTAR020_STORE_NO", 9, 10, 'P'},
        {"DTAR020_DATE", 11, 14, 'P'},
        {"DTAR020_DEPT_NO", 15, 16, 'P'},
        {"DTAR020_QTY_SOLD", 17, 21, 'P'},
        {"DTAR020_SALE_PRICE", 22, 27, 'P'}},
       "Record DTAR020: 27 bytes"},
      {"copybook-carddemo",
       "cvtra06y.cpy",
       {{"DALYTRAN_ID", 1, 16, 'C'},
        {"DALYTRAN_TYPE_CD", 17, 18, 'C'},
        {"DALYTRAN_CAT_CD", 19, 22, 'Z'},
        {"DALYTRAN_SOURCE", 23, 32, 'C'},
        {"DALYTRAN_DESC", 33, 132, 'C'},
        {"DALYTRAN_AMT", 133, 143, 'Z'},
        {"DALYTRAN_MERCHANT_ID", 144, 152, 'Z'},
        {"DALYTRAN_MERCHANT_NAME", 153, 202, 'C'},
        {"DALYTRAN_MERCHANT_CITY", 203, 252, 'C'},
        {"DALYTRAN_MERCHANT_ZIP", 253, 262, 'C'},
        {"DALYTRAN_CARD_NUM", 263, 278, 'C'},
        {"DALYTRAN_ORIG_TS", 279, 304, 'C'},
        {"DALYTRAN_PROC_TS", 305, 330, 'C'}},
       "Record DALYTRAN_RECORD: 350 bytes"},
      {"copybook-stingray",
       "stingray.cpy",
       {{"WORD", 1, 3, 'C'},
        {"NUMBER_1", 4, 9, 'C'},
        {"NUMBER_2", 10, 14, 'Z'},
        {"NUMBER_3", 15, 18, 'B'},
        {"NUMBER_4", 19, 21, 'P'}},
       "Record WORK_RECORD: 21 bytes"},
      {"copybook-custdat", "custdat.cpy", cust, "Record CUSTOMER_DATA: 58 to 183 bytes, varying"},
  };
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.file);
    // RSF_SOURCE_DIR has to be a string supplied by the build. The samples are read from the
    // end-to-end cases themselves, so editing a copybook there can make this test fail.
    std::ifstream in(std::string(RSF_SOURCE_DIR) + "/tests/e2e/" + s.dir + "/" + s.file);
    ASSERT_TRUE(in.good());
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    Laid r = layLines(lines);
    ASSERT_TRUE(r.ok) << joined(r.messages);
    for (const Field& f : s.fields) {
      SCOPED_TRACE(f.name);
      // Without this flag a field missing from the layout would pass unnoticed, because the
      // comparisons run only for rows with its name. The loop does not stop at the first match, so
      // a second row of the same name would be checked as well.
      bool found = false;
      for (const CbRow& row : r.rows) {
        if (row.name != f.name) continue;
        found = true;
        EXPECT_EQ(f.from, row.start);
        EXPECT_EQ(f.to, row.start + row.length - 1);
        EXPECT_EQ(f.type, r.layout.items[size_t(row.item)].type);
      }
      EXPECT_TRUE(found);
    }
    std::string table = cbLayoutText(r.layout, r.rows, s.file);
    // The line feeds on both sides make this a match of a whole line. A record reported with ",
    // varying" after its length would not pass for one of fixed length.
    EXPECT_NE(std::string::npos, table.find(std::string("\n") + s.record + "\n")) << table;
  }
}

// Transaction k of the customer record starts at 59 + 25(k-1): date 8,
// packed amount 8, comment 9.
TEST(Copybook, CustomerTransactionsAgreeWithPublishedPositions) {
  std::ifstream in(std::string(RSF_SOURCE_DIR) + "/tests/e2e/copybook-custdat/custdat.cpy");
  ASSERT_TRUE(in.good());
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  Laid r = layLines(lines);
  ASSERT_TRUE(r.ok) << joined(r.messages);
  // The subscript goes up to 5, the largest count. The last transaction starts at 59 + 25 * 4 =
  // 159 and its comment ends at 183, the longest record length given in the sample test.
  for (int k = 1; k <= 5; ++k) {
    const int at = 59 + 25 * (k - 1);
    // The ends are inclusive, so the 8-byte date runs from at to at + 7. The amount shows 15
    // digits with scale 2, and 15 / 2 + 1 gives its 8 packed bytes.
    const std::string want = "TRANSACTION_DATE_" + std::to_string(k) + " " + std::to_string(at) + "-" +
                             std::to_string(at + 7) + " C\n" + "TRANSACTION_AMOUNT_" + std::to_string(k) +
                             " " + std::to_string(at + 8) + "-" + std::to_string(at + 15) + " P 15.2\n" +
                             "TRANSACTION_COMMENT_" + std::to_string(k) + " " + std::to_string(at + 16) +
                             "-" + std::to_string(at + 24) + " C\n";
    std::string got;
    for (const std::string& row : r.shown) {
      // rfind with start 0 tests whether the row begins with the name. The blank after the
      // subscript ends the name, so subscript 1 could not match a longer number such as 10.
      // Matching rows are kept in layout order, which therefore has to be date, amount, comment.
      if (row.rfind("TRANSACTION_DATE_" + std::to_string(k) + " ", 0) == 0 ||
          row.rfind("TRANSACTION_AMOUNT_" + std::to_string(k) + " ", 0) == 0 ||
          row.rfind("TRANSACTION_COMMENT_" + std::to_string(k) + " ", 0) == 0) {
        got += row + "\n";
      }
    }
    EXPECT_EQ(want, got);
  }
}

}  // namespace
}  // namespace rsf
