/*
 * Cuts one statement into tokens inside its own buffer: tokens point into the text and zero bytes
 * overwrite the delimiters, so the buffer must stay in place while the list is in use. tokenize
 * walks the text token by token through a slot list kept in tokState and reused from statement to
 * statement, with nextTokenSlot moving on and clearing. Finished words, quoted and hex tokens pass
 * through splitToken, which may spread one token over several slots and enters environment symbols
 * in the symbol table. Lexical errors go through lexError, and an end marker closes the list.
 */
#include "compiler/tokenizer.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compiler/options.h"
#include "compiler/symbols.h"
#include "core/diag.h"
#include "core/reset.h"
#include "core/storage.h"
#include "model/cmw.h"
#include "model/errors.h"

namespace rsf {


namespace {

// Text of the empty separator token; nobody writes through it.
char emptyText[1] = {0};

// Per-call scanning state.
struct Scan {
  // Room for the eight fixed delimiters and the optional separator; another fixed delimiter needs
  // a larger array.
  char delims[9];
  int ndelims;
  char separator;
  char* stmtStart;
  // Bytes squeezed out of the statement text so far (doubled quotes): the
  // line buffer still holds the text as read, so positions there lie this
  // much further right.
  int32_t shift;
};

bool isDelim(const Scan& s, char c) {
  for (int i = 0; i < s.ndelims; ++i)
    if (s.delims[i] == c) return true;
  return false;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Has to run before clearSlot, which drops the pointers and ownership flags without freeing. Text
// without the ownText bit belongs elsewhere, for instance to the statement buffer, and is left
// alone. t->text keeps its old value here, so the caller must clear or free the slot next.
void releaseOwnText(tk* t, const char* tag) {
  if ((t->bldFlags & tk::ownText) != 0 && t->text != nullptr) kelgfree(t->text, tag);
  t->bldFlags &= uint8_t(~tk::ownText);
  if (t->ownTyped && t->typedText != nullptr) kelgfree(t->typedText, tag);
  t->ownTyped = false;
  t->typedText = nullptr;
  t->typedLen = 0;
}

void clearSlot(tk* t) {
  t->text = nullptr;
  t->len = 0;
  t->linePos = nullptr;
  t->origLen = 0;
  t->lexFlags = 0;
  t->markFlags = 0;
  t->bldFlags = 0;
  t->typedText = nullptr;
  t->typedLen = 0;
  t->ownTyped = false;
}

char* linePosOf(const Scan& s, const char* p) {
  // A byte at offset 10 of the statement buffer, after one squeezed quote, lies at offset 11 of
  // the line text. A position outside the line text gives null, which users of linePos must allow
  // for.
  std::ptrdiff_t off = p - reinterpret_cast<char*>(cmw + kStmtBuf) + s.shift;
  if (off < 0 || off >= kLineBufLen - kLineText) return nullptr;
  return reinterpret_cast<char*>(cmw + kLineBuf + kLineText) + off;
}

// Makes the environment symbol for a %name% reference once per spelling.
void environmentSymbol(tk* t, const char* sym, int32_t len) {
  if (findSymbol(sym, len) != nullptr) return;
  // sym still has both percent signs: %HOME% has length 6 and asks the environment for HOME. Plain
  // words are upper-cased before they are split, so %home% asks for HOME there too, while a quoted
  // token keeps its case.
  std::string var(sym + 1, size_t(len - 2));
  const char* value = std::getenv(var.c_str());
  int32_t vlen = value != nullptr ? int32_t(std::strlen(value)) : 0;
  addSymbol(sym, len);
  SymbolEntry* e = symbols.current;
  e->kind = kSymEnv;
  tk* v = newTokenSlot();
  char* text = static_cast<char*>(kelgcore(vlen + 1, 0, "eqd"));
  if (vlen > 0) std::memcpy(text, value, size_t(vlen));
  v->text = text;
  v->len = vlen;
  v->lexFlags = tk::word;
  v->markFlags = tk::symbolRef | tk::valueEnd | tk::valueToken;
  e->value = v;
  e->count = 1;
  // A missing and an empty variable are treated alike. Later references find the entry and return
  // early, so the error is noted at the first one.
  if (vlen == 0) {
    e->symFlags |= kSymUndefined;
    if (runOptions.envFail == EnvFail::Cancel) {
      errnote(0);
      errnote(160);
      tokState.errorToken = t->len > 0 ? t : nullptr;
    }
  }
}

// Cuts t at symbol references and at '+' / '-' until nothing is left to
// split. The pieces are views into the statement text (not zero-terminated
// at their ends; the statement compiler joins them again). Returns the last
// piece, which is the current slot.
tk* splitToken(tk* t) {
  // Makes one cut per round and goes on with the right-hand piece. A+%1 becomes A and +%1, then +
  // and %1, and stops because %1 is a whole reference; splitCount has grown by 2. While a piece is
  // flagged quoted, signs in it do not cut.
  bool first = true;
  for (;;) {
    const bool quoted = (t->lexFlags & tk::quoted) != 0;
    int32_t m = -1;
    for (int32_t i = 0; i < t->len; ++i) {
      char c = t->text[i];
      if (c == '%' || (!quoted && (c == '+' || c == '-'))) {
        m = i;
        break;
      }
    }
    if (m < 0) return t;
    // A reference is % with one digit (2 bytes) or everything up to the next % (%AB% is 4 bytes).
    // A % with neither counts as a single byte, as the signs do.
    int32_t symLen = 1;
    if (t->text[m] == '%' && m + 1 < t->len) {
      char n = t->text[m + 1];
      if (n >= '0' && n <= '9') {
        symLen = 2;
      } else {
        const void* close = std::memchr(t->text + m + 1, '%', size_t(t->len - m - 1));
        if (close != nullptr) symLen = int32_t(static_cast<const char*>(close) - (t->text + m)) + 1;
      }
    }
    // The length test leaves out positional references such as %1, and %% with no name between the
    // signs.
    if (!runOptions.noEnvVar && symLen > 2) environmentSymbol(t, t->text + m, symLen);
    if (m == 0 && symLen == t->len) return t;
    if (first) t->bldFlags |= tk::wasSplit;
    first = false;
    // Text in front of the reference is cut off first; when the reference leads, the cut falls
    // behind it.
    int32_t cut = m > 0 ? m : symLen;
    tk* r = nextTokenSlot();
    // The new piece takes its length and flags from t, so these copies must come before t is
    // shortened and loses its last flag.
    r->text = t->text + cut;
    r->len = t->len - cut;
    r->origLen = t->origLen;
    r->linePos = t->linePos != nullptr ? t->linePos + cut : nullptr;
    r->lexFlags = uint8_t((t->lexFlags & ~tk::quoted) | tk::word);
    // A leading '=' or ',' belongs to the first piece alone, whereas the last flag travels on to
    // the final piece.
    r->markFlags = uint8_t(t->markFlags & ~(tk::afterEquals | tk::afterComma));
    r->bldFlags = uint8_t(t->bldFlags & tk::joinNext);
    t->len = cut;
    t->lexFlags &= uint8_t(~tk::last);
    t->bldFlags |= tk::continued;
    ++tokState.splitCount;
    t = r;
  }
}

}  // namespace

tk* newTokenSlot() {
  tk* t = static_cast<tk*>(kelgcore(int32_t(sizeof(tk)), 0, "tk"));
  t->next = nullptr;
  t->prev = nullptr;
  clearSlot(t);
  return t;
}

// Takes a new slot when the list has none left to reuse. A current slot without a token is cleared
// and returned in place, so the list gets no gaps.
tk* nextTokenSlot() {
  tk* t = tokState.cur;
  if (t == nullptr) {
    if (tokState.head == nullptr) tokState.head = newTokenSlot();
    t = tokState.cur = tokState.head;
  } else if (tkHasToken(t)) {
    if (t->next == nullptr) {
      tk* n = newTokenSlot();
      n->prev = t;
      t->next = n;
    }
    t = tokState.cur = t->next;
  }
  releaseOwnText(t, "tkcd");
  clearSlot(t);
  // A slot left from an earlier statement could otherwise still look like a token behind the
  // current one. Its ownText bit stays because its text is not freed yet, and that bit gets it
  // released when the slot is reached.
  if (t->next != nullptr) {
    tk* n = t->next;
    n->lexFlags = 0;
    n->markFlags = 0;
    n->bldFlags &= tk::ownText;
  }
  return t;
}

void lexError() {
  // Noting 0 first lets 27 replace a number already pending. Callers set t->len beforehand, since
  // a slot of length 0 is not recorded as the error token.
  errnote(0);
  errnote(27);
  tk* t = tokState.cur;
  if (t != nullptr) {
    tokState.errorToken = (t->text != nullptr && t->len > 0) ? t : nullptr;
    t->lexFlags |= tk::bad;
  }
}

namespace {
const bool tokenListReset = registerReset(Layer::Compiler, [] { releaseTokenList(); });
}  // namespace

void releaseTokenList() {
  tk* t = tokState.head;
  while (t != nullptr) {
    tk* n = t->next;
    releaseOwnText(t, "tktd");
    kelgfree(t, "tk");
    t = n;
  }
  tokState = TokenizerState{};
}

// A plain word that runs into the terminating zero byte is a lexical error, so the text should end
// in a delimiter such as a newline. Squeezing doubled quotes moves the rest of the buffer left; a
// following statement must therefore be read from the returned position, not from one worked out
// before the call.
char* tokenize(char* text, char separator) {
  Scan s;
  const char base[] = {'\t', ' ', '=', ',', '\'', '"', '\n', '\r'};
  std::memcpy(s.delims, base, sizeof base);
  s.ndelims = 8;
  if (separator != 0) s.delims[s.ndelims++] = separator;
  s.separator = separator;
  s.stmtStart = text;
  s.shift = 0;

  if (tokState.head == nullptr) tokState.head = newTokenSlot();
  tokState.cur = tokState.head;
  tokState.tokensLeft = 0;
  tokState.tokenTotal = 0;
  tokState.splitCount = 0;
  tokState.commentToken = nullptr;
  tokState.errorToken = nullptr;
  tokState.lastConsumed = nullptr;
  ++tokState.serial;
  tk* head = tokState.head;
  releaseOwnText(head, "tkcd");
  clearSlot(head);
  if (head->next != nullptr) {
    head->next->lexFlags = 0;
    head->next->markFlags = 0;
    head->next->bldFlags &= tk::ownText;
  }

  char* result = nullptr;
  char openQuote = 0;
  char prevDelim = 0;
  char* p = text;
  bool done = false;

  while (!done && *p != '\0') {
    tk* t = tokState.cur;
    char c = *p;
    if (openQuote == 0) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        ++p;
        continue;
      }
      if (c == '=') {
        // Reached when the sign did not itself end a token, as in A = B. In A=B it ends the word
        // A, and the mark comes from prevDelim instead.
        t->markFlags |= tk::afterEquals;
        ++p;
        continue;
      }
      if (c == ',') {
        t->markFlags |= tk::afterComma;
        ++p;
        continue;
      }
      if (c == '\'' || c == '"') {
        openQuote = c;
        t->lexFlags |= c == '\'' ? tk::quoted1 : tk::quoted2;
        ++p;
        continue;  // the token starts at the next character, whatever it is
      }
      if (separator != 0 && c == separator) {
        // The separator came after blanks or with no token before it. This slot later serves as
        // the end marker itself and is not counted as a token.
        t->text = emptyText;
        t->len = 0;
        t->lexFlags |= tk::last;
        result = p + 1;
        break;
      }
    }
    if (*p == '\0') {
      if (openQuote != 0) {
        t->text = p;
        lexError();  // a quote opened at the very end of the text
      }
      break;
    }

    // A token starts here.
    ++tokState.tokensLeft;
    char* start = p;
    char* end = nullptr;  // the ending character
    bool needNewline = false;
    bool stopAfter = false;
    t->text = start;
    // Taken now because squeezing doubled quotes further on raises s.shift, which would misplace
    // the start of this token.
    char* startLine = linePosOf(s, start);

    if (openQuote == 0 && c == '*') {
      t->lexFlags |= tk::comment | tk::consumed;
      tokState.commentToken = t;
      --tokState.tokensLeft;
      // Without a separator, or when the statement opens with "*<", the comment runs to the
      // newline and passes over separators. Otherwise it ends at the first separator outside
      // quotes, and another statement can follow on the line.
      if (separator == 0 || (start == s.stmtStart && start[1] == '<')) {
        end = std::strchr(start, '\n');
        needNewline = true;
      } else {
        char* q = start + 1;
        for (;;) {
          char d = *q;
          if (d == '\0' || d == '\n' || d == separator) {
            end = q;
            break;
          }
          if (d == '\'' || d == '"') {
            // A quoted string is skipped whole, so a separator inside it does not end the comment.
            // If the quote is never closed, the rest of the line is comment.
            char* close = std::strchr(q + 1, d);
            if (close == nullptr) {
              end = std::strchr(q, '\n');
              needNewline = true;
              break;
            }
            q = close + 1;
            continue;
          }
          // A carriage return ends the comment as well. Before a newline it is turned into a
          // newline; alone it becomes the separator, so the check below marks this token as the
          // last of its statement.
          if (d == '\r') {
            if (q[1] == '\n') {
              *q = '\n';
            } else {
              *q = separator;
            }
            end = q;
            break;
          }
          ++q;
        }
        if (end != nullptr && *end == separator) t->lexFlags |= tk::last;
      }
    } else if (openQuote == 0 && (c == 'X' || c == 'x') && (p[1] == '\'' || p[1] == '"')) {
      char q = p[1];
      t->lexFlags |= tk::hex | (q == '\'' ? tk::quoted1 : tk::quoted2);
      char* close = std::strchr(p + 2, q);
      if (close == nullptr) {
        t->len = int32_t(std::strlen(start));
        lexError();
      } else {
        // Digits are read from the right and packed in pairs, so an odd count leaves the leading
        // digit alone in its byte: X'123' gives 0x23, then 0x01 in front of it. Packing in place
        // works because two digits are read for each byte written, so writing does not overtake
        // reading.
        char* out = close;  // bytes are stored right-aligned before the closing quote
        int half = -1;
        bool ok = true;
        for (char* r = close - 1; r >= p + 2; --r) {
          if (*r == ' ' || *r == ',') continue;
          int v = hexValue(*r);
          if (v < 0) {
            ok = false;
            break;
          }
          if (half < 0) {
            half = v;
          } else {
            *--out = char(v << 4 | half);
            half = -1;
          }
        }
        if (ok && half >= 0) *--out = char(half);
        if (!ok) {
          t->text = start;
          t->len = int32_t(close - start);
          lexError();
        } else {
          t->text = out;
          end = close;
          char after = close[1];
          // The closing quote must be followed by a delimiter or the end of the text; X'C1'Z is an
          // error.
          if (after != '\0' && !isDelim(s, after)) {
            t->len = int32_t(close - out);
            lexError();
          }
        }
      }
    } else if (openQuote != 0) {
      char* q = p;
      for (;;) {
        char* close = std::strchr(q, openQuote);
        if (close == nullptr) {
          t->len = int32_t(std::strlen(start));
          lexError();
          break;
        }
        if (close[1] == openQuote) {
          // Drops the second quote of a pair and resumes behind the first: 'IT''S' becomes IT'S
          // with length 4, and shift grows by 1. The + 1 moves the terminating zero along.
          std::memmove(close + 1, close + 2, std::strlen(close + 2) + 1);
          ++s.shift;
          q = close + 1;
          continue;
        }
        end = close;
        break;
      }
      openQuote = 0;
      if (end != nullptr) {
        char after = end[1];
        if (after != '\0' && !isDelim(s, after)) {
          t->len = int32_t(end - start);
          lexError();
        }
      }
    } else {
      t->lexFlags |= tk::word;
      char* q = p;
      while (*q != '\0' && !isDelim(s, *q)) ++q;
      if (*q == '\0') {
        t->len = int32_t(q - start);
        lexError();
        stopAfter = true;
      } else {
        end = q;
        if (separator != 0 && *q == separator) t->lexFlags |= tk::last;
        // A quote that touches the word ends it and opens the next token: C'AB' gives the word C
        // and the quoted token AB.
        if (*q == '\'' || *q == '"') openQuote = *q;
      }
    }

    // Finishing the token.
    if ((t->lexFlags & tk::bad) != 0) {
      end = std::strchr(t->text != nullptr ? t->text : start, '\n');
      needNewline = true;
      t->lexFlags &= uint8_t(~tk::last);
      openQuote = 0;
    }
    if (end == nullptr) {
      // Only a comment to the end of the line or a faulty token looks for
      // the newline; without one the token ends with the text.
      if (needNewline) std::fputs("**# No CR found #**\n", diag());
      end = t->text + std::strlen(t->text);
      stopAfter = true;
    }
    int32_t len = int32_t(end - t->text);
    // A token of exactly contMax bytes passes; one byte more is a lexical error, and the function
    // returns null.
    if (len < 0 || len > runOptions.contMax) {
      t->len = len < 0 ? 0 : len;
      lexError();
      t->origLen = t->len;
      t->linePos = (t->lexFlags & tk::hex) != 0 ? linePosOf(s, t->text) : startLine;
      // The token stays as far as it goes; nothing after it is read.
      *end = '\0';
      break;
    }
    // Quoted and hex tokens keep their bytes as written. The change must come before splitToken so
    // that symbol names in words are looked up in upper case.
    if ((t->lexFlags & tk::word) != 0 && (t->lexFlags & tk::bad) == 0) {
      for (char* u = t->text; u < end; ++u) *u = char(std::toupper(static_cast<unsigned char>(*u)));
    }
    t->len = len;
    t->origLen = len;
    t->linePos = (t->lexFlags & tk::hex) != 0 ? linePosOf(s, t->text) : startLine;
    if (prevDelim == '=') t->markFlags |= tk::afterEquals;
    if (prevDelim == ',') t->markFlags |= tk::afterComma;
    // Saved before the zero byte overwrites it: the next token needs it to know whether '=' or ','
    // stood directly before, and a zero here means the text is used up.
    char ending = *end;
    prevDelim = ending;
    bool isLast = (t->lexFlags & tk::last) != 0;
    *end = '\0';
    if ((t->lexFlags & (tk::quoted | tk::word | tk::hex)) != 0 && (t->lexFlags & tk::comment) == 0)
      t = splitToken(t);
    if (isLast) {
      result = end + 1;
      break;
    }
    if (ending == '\0' || stopAfter) break;
    nextTokenSlot();
    // The scan resumes behind the opening quote and will not meet it again, so its kind is noted
    // here, after nextTokenSlot has cleared the slot.
    if (openQuote != 0) tokState.cur->lexFlags |= openQuote == '\'' ? tk::quoted1 : tk::quoted2;
    p = end + 1;
  }

  // Counts tokens as written: comments were taken out again and split pieces are not added, so A+B
  // counts as 1 with a splitCount of 2.
  tokState.tokenTotal = tokState.tokensLeft;
  tokState.squeezed = s.shift;
  tk* t = tokState.cur;
  // A slot still without a token is cleared and becomes the marker itself, which also wipes marks
  // left by a trailing '=' or ','.
  if (!(t->text == emptyText && (t->lexFlags & tk::last) != 0)) t = nextTokenSlot();
  t->markFlags |= tk::endOfList;
  // Trim the slots after the end marker.
  tk* n = t->next;
  // The list was reused, so slots of a longer earlier statement may still hang behind the marker.
  t->next = nullptr;
  while (n != nullptr) {
    tk* after = n->next;
    releaseOwnText(n, "tktd");
    kelgfree(n, "tkt");
    n = after;
  }
  return result;
}

}  // namespace rsf
