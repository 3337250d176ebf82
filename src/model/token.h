// The token `tk` and the tokenizer state shared by the tokenizer and the
// token cursor. Owns the token record layout, its flag bits and the one
// process-wide token list; cutting text into tokens is tokenize, reading
// them is the cursor, and substitution of symbols is the statement compiler.
//
// Lifetime: the list head is made at the first tokenize and stays for the
// whole run; slots are reused from statement to statement. A token's text
// normally points into the statement buffer of cmw and is valid until the
// next tokenize; `ownText` texts live until their slot is reused or trimmed.
// The pieces of a split word (ABC%X%+1 gives ABC, %X%, +, 1) are views into
// the written word and are not zero-terminated at their length: use len.
#pragma once
#include <cstdint>

namespace rsf {

struct tk {
  tk* next;
  tk* prev;
  char* text;       // first character; zero-terminated in the statement buffer
  int32_t len;      // bytes of text
  char* linePos;    // same character in the line buffer (statement offset + 10), or null
  int32_t origLen;  // length as written, before any split
  uint8_t lexFlags;
  uint8_t markFlags;
  uint8_t bldFlags;
  // The letters as typed of a word that reached the statement through a
  // symbol value: `text` is upper-cased and `linePos` points at the
  // reference, so the line buffer cannot give them back. Null when `text`
  // is already as typed or the token stands where it was written. Only
  // file names use it: the disk's names are case-sensitive, the control
  // language's comparisons are not. Not zero-terminated: use typedLen.
  char* typedText;
  int32_t typedLen;
  bool ownTyped;  // typedText was allocated for this token; released with its slot

  // lexFlags
  static constexpr uint8_t quoted1 = 0x01;   // apostrophes
  static constexpr uint8_t quoted2 = 0x02;   // double quotes
  static constexpr uint8_t hex = 0x04;       // X'..' literal, with quoted1 or quoted2
  static constexpr uint8_t word = 0x08;      // plain word, upper-cased
  static constexpr uint8_t last = 0x10;      // the statement separator follows
  static constexpr uint8_t bad = 0x20;       // lexical error; rest of the line taken in
  static constexpr uint8_t comment = 0x40;   // comment token
  static constexpr uint8_t consumed = 0x80;  // taken by a parser
  // markFlags
  static constexpr uint8_t symbolRef = 0x01;    // stands for a symbol (hidden)
  static constexpr uint8_t valueEnd = 0x02;     // end mark of an inserted value (hidden)
  static constexpr uint8_t foreign = 0x04;      // text is not in the statement buffer
  static constexpr uint8_t valueToken = 0x08;   // token of a stored symbol value
  static constexpr uint8_t afterEquals = 0x10;  // '=' before this token
  static constexpr uint8_t afterComma = 0x20;   // ',' before this token
  static constexpr uint8_t endOfList = 0x80;    // end-of-statement marker
  // bldFlags
  static constexpr uint8_t wasSplit = 0x01;   // first piece of a split word
  static constexpr uint8_t continued = 0x02;  // the next token continues this written word
  static constexpr uint8_t ownText = 0x04;    // text allocated for this token
  static constexpr uint8_t joinNext = 0x20;   // inserted value of a `continued` reference

  static constexpr uint8_t quoted = quoted1 | quoted2;
};

// Hidden tokens are skipped by the cursor.
inline bool tkHidden(const tk* t) {
  return (t->lexFlags & tk::consumed) != 0 || (t->markFlags & (tk::symbolRef | tk::valueEnd)) != 0;
}
// The typed letters of t when it has them for exactly its text, else null.
inline const char* tkTypedText(const tk* t) {
  return t->typedText != nullptr && t->typedLen == t->len ? t->typedText : nullptr;
}
// A token that holds text of the statement (quoted, hex, word or comment).
inline bool tkHasToken(const tk* t) {
  return (t->lexFlags & (tk::quoted | tk::hex | tk::word | tk::comment)) != 0;
}

struct TokenizerState {
  tk* head = nullptr;          // first slot, made at the first tokenize
  tk* cur = nullptr;           // cursor; after tokenize, the end marker
  int32_t tokensLeft = 0;      // visible tokens not yet consumed
  int32_t tokenTotal = 0;      // tokens of the statement, kept after tokenizing
  int32_t splitCount = 0;      // pieces made by splitting
  tk* commentToken = nullptr;  // the statement's comment, or null
  tk* errorToken = nullptr;    // token to underline for the pending error
  tk* lastConsumed = nullptr;  // last consumed token that is no symbol mark
  int32_t squeezed = 0;        // bytes the doubled quotes took out of the statement text
  int32_t serial = 0;          // counts tokenize calls: tells one statement from the next
};
extern TokenizerState tokState;

}  // namespace rsf
