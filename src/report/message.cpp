#include "report/message.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compiler/ctlinput.h"
#include "compiler/statement.h"
#include "core/diag.h"
#include "core/edit.h"
#include "core/reset.h"
#include "core/storage.h"
#include "engine/ioexec.h"
#include "fio/ffc.h"
#include "listing/listing.h"
#include "model/cmw.h"
#include "model/node.h"
#include "model/token.h"
#include "platform/file.h"
#include "platform/textfile.h"

namespace rsf {

namespace {

constexpr char kNoText[] = "Error Number not in recsift.msg file";
constexpr int kLineArea = 160;
constexpr int kMsgLineLimit = 99;  // longest piece of a message-file line read at once
char emptyStore[1] = {0};

// The counts go with the model's reset, which runs after this one.
void resetStore() {
  if (msgState.store != nullptr && msgState.store != emptyStore) kelgfree(msgState.store, "msg");
  msgState.store = nullptr;
}
const bool storeReset = registerReset(Layer::Report, resetStore);

void loadStore(int n) {
  std::FILE* f = searchFile("recsift.msg");
  if (f == nullptr) {
    msgState.store = emptyStore;
    return;
  }
  char* store = static_cast<char*>(kelgcore(kMsgStoreSize, 0, "msg"));
  store[0] = '\n';
  int32_t used = 1;
  char line[kMsgLineLimit + 1];
  for (;;) {
    size_t got = streamReadLine(f, line, kMsgLineLimit);
    if (got == 0) break;
    if (line[0] != 'E') continue;
    if (got >= 10 && line[8] == 'R' && line[9] == 'V') continue;
    char cls = got >= 2 ? line[1] : '\0';
    // Selection-time numbers run from 500 to 999, so their lines are all
    // those from "E5.." on (E901 and E902 included).
    if (n < 500) {
      if (cls >= '5') break;
    } else if (cls < '5' || cls > '9') {
      continue;
    }
    // The store keeps its terminating zero; a line that does not fit ends
    // the loading rather than being cut.
    if (used + int32_t(got) + 1 > kMsgStoreSize) break;
    std::memcpy(store + used, line, got);
    used += int32_t(got);
    store[used] = '\0';
  }
  store[used] = '\0';
  closeText(f);
  msgState.store = store;
}

// The edited number through picture "999": asterisks when it does not fit.
void editNumber(char* field, int n) { editnum(field, n, "999"); }

// Builds and prints the marker line under the error token.
void markerLine(char marker) {
  tk* t = tokState.errorToken;
  tokState.errorToken = nullptr;
  if (t == nullptr || (t->lexFlags & tk::comment) != 0 || msgState.pending == 17) return;
  if (t->len <= 0) return;
  long column;
  const char* lineBuf = reinterpret_cast<const char*>(cmw + kLineBuf);
  const char* stmtBuf = reinterpret_cast<const char*>(cmw + kStmtBuf);
  if (t->linePos != nullptr && t->linePos >= lineBuf && t->linePos < lineBuf + kLineBufLen) {
    column = long(t->linePos - lineBuf);
  } else if (t->text != nullptr && t->text >= stmtBuf && t->text < stmtBuf + kStmtBufLen) {
    column = long(t->text - stmtBuf) + kLineText;
  } else {
    return;  // a rebuilt text has no column in the echoed line
  }
  if (column <= 0 || column >= kLineBufLen - t->len) return;
  char line[kLineBufLen + 1];
  std::memset(line, ' ', size_t(column));
  std::memset(line + column, marker, size_t(t->len));
  line[column + t->len] = '\0';
  lstprint(line, kPtNumbered, 0);
}

}  // namespace

const char* messageText(int n, int32_t* len) {
  if (msgState.store == nullptr) loadStore(n);
  char key[16];
  std::snprintf(key, sizeof key, "\nE%03d", n);
  const char* hit = std::strstr(msgState.store, key);
  const char* text = kNoText;
  if (hit != nullptr) {
    // The text follows "E", the number and one separator; a line holding
    // no more than the key has an empty text.
    const char* t = hit + 6;
    const char* lineEnd = std::strchr(hit + 1, '\n');
    if (lineEnd != nullptr && t > lineEnd) t = lineEnd;
    if (lineEnd == nullptr && t > hit + std::strlen(hit)) t = hit + std::strlen(hit);
    text = t;
  }
  int32_t l = int32_t(std::strcspn(text, "\r\n!"));
  *len = l;
  return text;
}

int errprint() {
  char marker;
  if (msgState.pending != 0) {
    marker = '*';
  } else if ((compilerState.defaultStatement || compilerState.labelMark) && !compilerState.nopCtl &&
             msgState.warnedSerial != tokState.serial) {
    marker = '-';
    msgState.warnedSerial = tokState.serial;
    tokState.errorToken = tokState.lastConsumed;
  } else {
    return msgState.reported;
  }
  // Messages always go to the listing; the caller's destination is kept.
  const unsigned dest = lst.dest;
  lstDestination(kDestListing);
  markerLine(marker);
  if (marker == '-') {
    lstDestination(dest);
    return msgState.reported;
  }

  const int n = msgState.pending;
  int32_t textLen = 0;
  const char* text = messageText(n, &textLen);

  char area[kLineArea + 1];
  std::memset(area, ' ', sizeof area);
  int used;
  int starAt;
  if (n < 500) {
    std::memcpy(area, "*** ERROR 999 ***  ", 19);
    editNumber(area + 10, n);
    used = 19;
    starAt = 0;
  } else {
    lstprint("", kPtLine, 0);
    std::memcpy(area + 18, "*** SELECTION TIME ERROR 999 ***   ", 35);
    editNumber(area + 18 + 25, n);
    used = 18 + 35;
    starAt = 18;
    if (textLen > 0 && text[0] == 'f') {
      ++text;
      --textLen;
      ffc* f = io.currentInput;
      if (f != nullptr) {
        std::memcpy(area + used, "F=", 2);
        used += 2;
        size_t nl = strnlen(f->ddname, 8);
        std::memset(area + used, ' ', 8);
        std::memcpy(area + used, f->ddname, nl);
        used += 8;
        std::memcpy(area + used, " - ", 3);
        used += 3;
        fcb* run = runNative.runFcb;
        if (run != nullptr && run->curffc == f && run->msg != nullptr && run->msg[0] != '\0') {
          text = run->msg;
          textLen = int32_t(std::strcspn(text, "\r\n"));
        }
      }
    }
  }
  // The text is cut where the line area ends; the area never overflows.
  if (textLen > kLineArea - 1 - used) textLen = kLineArea - 1 - used;
  std::memcpy(area + used, text, size_t(textLen));
  used += textLen;
  area[used] = '\n';
  area[used + 1] = '\0';
  lstprint(area, kPtLine, 0);
  if (n < 500) lstprint(nullptr, kPtSpace, 1);

  unsigned char& flags = rsByte(kRsBannerFlags);
  if ((flags & kTitleWritten) == 0) {
    std::fputs(reinterpret_cast<const char*>(cmw + kTitleLine), diag());
    flags |= kTitleWritten;
  }

  ++msgState.reported;
  if (msgState.reported == 1) {
    char copy[80];
    std::memcpy(copy, cmw + kHeadingLine + 2, 17);
    copy[17] = ' ';
    int k = 18;
    for (int i = starAt; i < used && area[i] != '\n' && k < 77; ++i) copy[k++] = area[i];
    copy[k++] = '\n';
    std::fwrite(copy, 1, size_t(k), diag());
    std::fflush(diag());
  }

  if (n >= 500) {
    ffc* f = io.currentInput;
    if (f != nullptr && (f->status & kStOpen) != 0 && (f->opentype & kOpenInput) != 0 &&
        f->buf != nullptr && f->blksize > 0) {
      lstprint(nullptr, kPtSpace, 1);
      lstprint("MOST RECENT INPUT BLOCK (PRINTED FROM I/O BUFFER)....", kPtLine, 0);
      const int32_t printLen = lst.printLen;
      lstPrintLength(f->blksize);
      lstprint(f->buf, kPtDumpD, 0);
      lstPrintLength(printLen);
    }
  }
  lstDestination(dest);
  msgState.pending = 0;
  return msgState.reported;
}

}  // namespace rsf
