// The control-statement tokenizer: cuts one statement of the statement
// buffer into the token list in place (zero bytes replace delimiters, quotes
// and doubled quotes are squeezed, X'..' digits become bytes), upper-cases
// plain words, marks '=' and ',' and splits words at symbol references and
// at '+' / '-'. Environment references (%name%) become symbols of kind 3 on
// the fly. Substituting symbols into the list is the statement compiler's
// job; reading tokens is the cursor's.
#pragma once
#include "model/token.h"

namespace rsf {

// Tokenizes the statement starting at text (zero-terminated, inside the
// statement buffer of cmw). separator is the statement separator, or 0 when
// a whole line is one statement. Returns the position after the separator
// that ended the statement, or null when the statement ran to the end of
// the text. Notes error 27 on lexical errors (replacing a pending number)
// and 160 for a missing environment variable under ENVFAIL CANCEL.
// Afterwards tokState.cur is the end marker (endOfList).
char* tokenize(char* text, char separator);

// Next-slot operation: when the current slot holds a token, moves
// tokState.cur to the following slot (taking a new one at the end of the
// list); releases that slot's own text and clears it, keeping its links;
// clears the flags of the slot after it except its ownText bit. Returns the
// (now current) cleared slot.
tk* nextTokenSlot();

// Takes a new, cleared token slot (tag "tk"), linked nowhere.
tk* newTokenSlot();

// Lexical error: 27 becomes the pending number (replacing any); the current
// slot becomes the error token if it has text of length > 0, and is marked
// `bad`.
void lexError();

// Releases the whole token list (tag "tk") once compiling is over.
void releaseTokenList();

}  // namespace rsf
