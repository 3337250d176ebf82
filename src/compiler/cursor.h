// The token cursor: how every statement parser reads the token list. Owns
// the cursor operations and keyword matching on alias lists
// ("STOPAFT,STOP,S": exact, on upper-cased unquoted words), and the two
// small operand readers used everywhere (a whole number, WORKLEN). The
// token list itself belongs to the tokenizer; expressions to the
// expression parser.
//
// Texts returned point at the token's text: valid until the next tokenize.
#pragma once
#include <cstdint>
#include <string_view>

#include "model/token.h"

namespace rsf {

// The first token at or after the cursor that is not hidden, or null at the
// end-of-statement marker.
tk* current();

// Consumes the token at the cursor and moves the cursor past it (see the
// symbol bookkeeping in the definition). Returns the consumed token's text.
// With no token at the cursor: logicerr(3202).
char* consume();

// Puts the last consumed token back under the cursor (unconsumed, counted
// again). Returns its text, or null when nothing was consumed.
char* stepBack();

// Cursor to the first visible token of the statement; null (and the cursor
// null) when no tokens are left. A test for tokens left that also positions.
tk* rewind();

// When current() can match a keyword and equals one of the aliases, consumes
// it and returns its text; otherwise null and nothing changes.
char* matchKeyword(std::string_view aliases);

// Searches the whole statement for a keyword token matching one of the
// aliases; consumes it and returns the text now at the cursor (the keyword's
// value), or "" when the keyword was the last token. Null when no keyword
// matched (or no tokens are left); the cursor is then unchanged.
const char* findKeyword(std::string_view aliases);

// Whether t could match a keyword: not hidden, not quoted, not `continued`.
bool canMatchKeyword(const tk* t);

// Whether t's text equals one of the aliases.
bool matchesAlias(const tk* t, std::string_view aliases);

// Reads an arithmetic expression at the cursor; its value when it is a
// single constant, else error 7 and 0.
int32_t readNumber();

// WORKLEN: when no work length is set yet and "W,WORKLEN" is found, reads
// it into workLen of the run state; below minimum notes error 66.
void readWorkLen(int32_t minimum);

}  // namespace rsf
