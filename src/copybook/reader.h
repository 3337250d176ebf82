// Copybook text to tokens: the fixed form (sequence area in columns 1-6, an
// indicator in column 7, code in columns 8-72) and the free form, comment
// lines and "*>" comments, continuation lines, and the period that ends an
// entry. Knows nothing of levels or clauses: that is the entry parser's.
#pragma once
#include <string>
#include <vector>

namespace rsf {

// A message about the copybook; line 0 means the copybook as a whole.
struct CbMessage {
  int line;
  std::string text;
};

struct CbToken {
  std::string text;  // upper-cased unless quoted; "." ends an entry
  int line;          // 1-based line of the token's first character
  bool quoted;       // a literal, quotes removed
};

enum class CbFormat { Auto, Fixed, Free };

// The form Auto takes for these lines: fixed unless a line shows code where
// the fixed form has its sequence area or indicator (a character in column
// 7 that is no indicator, or two words within columns 1-6), or a
// ">>SOURCE FORMAT FREE" directive comes first.
CbFormat detectFormat(const std::vector<std::string>& lines);

// Cuts lines (without their line ends) into tokens. Appends a message for
// each thing it cannot read (an unclosed literal, an unknown indicator, a
// compiler directive it does not handle) and returns false when it did.
bool readTokens(const std::vector<std::string>& lines, CbFormat format, std::vector<CbToken>* tokens,
                std::vector<CbMessage>* messages);

}  // namespace rsf
