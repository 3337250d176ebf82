// The record I/O request routine `kelfio` and its buffer primitives.
//
// Owns: request dispatch, OPEN and CLOSE, the file buffer and its guard text,
// refill, flush, reposition, record address, and the one-line error report
// ("kelfio: <message>  (Input) F="<name>"" on standard output). The record
// formats (reading, writing and rewriting records) are the record-format
// module's, keyed and addressed reads (requests 4-6) the keyed module's,
// directory files the directory service's.
//
// Every message a request reports is one of the static texts below; it stays
// in the fcb's and the ffc's `msg` after the request returns null. The only
// message that begins with "K" is kMsgNotFound, which is never printed.
#pragma once
#include <cstdint>

#include "fio/ffc.h"

namespace rsf {

// Request codes.
constexpr int kFioOpen = 1;
constexpr int kFioClose = 2;
constexpr int kFioRead = 3;         // next record; optional work area and its size
constexpr int kFioReadKey = 4;      // by key, equal (KEY, KEQ): key in keyarg/keyarglen
constexpr int kFioReadKge = 5;      // by key, first not lower (KGE, START, ...)
constexpr int kFioReadRba = 6;      // at byte address rba (RBA, REC, ...)
constexpr int kFioUpdate = 9;       // rewrite the record last read, reclen bytes
constexpr int kFioWrite = 10;       // write reclen bytes of the area

// Result texts of OPEN.
extern const char kMsgOpenOk[];   // "Open OK"
extern const char kMsgNoFile[];   // "NoFile.": input missing, status gains 0x60; not an error

// Messages of the requests and the primitives.
extern const char kMsgFuncBad[];        // "I/O func bad."
extern const char kMsg2ndOpen[];        // "2nd OPEN ignored."
extern const char kMsgLreclReqd[];      // "LRECL (max) reqd for RECFM=V Keyed access."
extern const char kMsgBufsize[];        // "Bufsize < LRECL+delims."
extern const char kMsgBadOpenType[];    // "Bad OPEN type."
extern const char kMsgOpenFailed[];     // "OPEN failed."
extern const char kMsgWriteFinal[];     // "Write final buf failed."
extern const char kMsgReposition[];     // "Reposition error."
extern const char kMsgUnknown[];        // "Unknown error."
extern const char kMsgNotFound[];       // "Key/Rec not found." (silent)
extern const char kMsgNotServed[];      // "Keyed/dir access not supported."
// Messages of the record formats.
extern const char kMsgEolNoLrecl[];     // "Inval curr LRECL for EOL=NO input."
extern const char kMsgDescShort[];      // "RECFM=V/V2/MFV desc word too short (at EOF)."
extern const char kMsgCantVerify[];     // "Cannot verify RDW. Add 4 to bufsize and rerun."
extern const char kMsgNoValidRdw[];     // "Cannot find a valid RDW. Check LRECL and BLKSIZE large enough."
extern const char kMsgBadRdw[];         // "RECFM=V invalid BDW/RDW (Blk/Rec Desc Word)."
extern const char kMsgRdwBig[];         // "RECFM=V/V2/MFV len in RDW > bufsize."
extern const char kMsgInsuff[];         // "RECFM=V/V2/MFV insuff data for RDW on final rec."
extern const char kMsgMfvHdr[];         // "RECFM=MFV Header Rec missing."
extern const char kMsgBdwExceed[];      // "RECFM=V data exceeds BDW value."
extern const char kMsgTabExp[];         // "TAB char expansion exceeds work area."
extern const char kMsgWriteFailed[];    // "Write failed."
extern const char kMsgDupMfv[];         // "Dup MFV Hdr."
extern const char kMsgUpdateFailed[];   // "UPDATE failed."
extern const char kMsgDescTooLong[];    // "Rec len too long for desc word."
extern const char kMsgReadFailed[];     // "Read failed."

// The guard text that stands at offset blksize of every buffer; a reopen
// keeps the buffer only while it is intact.
extern const char kBufGuard[];    // "<<<FFREC buf>>>"
constexpr int kBufGuardLen = 15;

// One request for f->curffc (the caller sets it before each request).
//   OPEN: kMsgOpenOk, or kMsgNoFile for a missing input file; null after a
//     reported error.
//   READ (3-6): the record, its length in curffc->reclen. The record is the
//     caller's area when area is given and holds it, otherwise a place inside
//     the file's buffer valid until the next request for the file. Null is
//     end of file when f->msg is null, failure otherwise (kMsgNotFound: a
//     keyed or addressed read found nothing).
//   WRITE, UPDATE: area, writing curffc->reclen bytes of it; null on failure.
//   CLOSE: null.
// A READ, WRITE or UPDATE on a file that is not open opens it first. Codes
// 7, 8 and outside 1-10 are refused with kMsgFuncBad. The result texts of OPEN
// are kMsgOpenOk and kMsgNoFile themselves and must not be written through.
unsigned char* kelfio(fcb* f, int code, unsigned char* area, int32_t areaSize);

// Moves the unread bytes to the front of the buffer and reads behind them;
// a buffer already full is left as it is (that is not the end of the data).
// Returns buf while at least one byte (other than a lone 0x1A) is unread;
// null when the data is used up (the file is then closed unless keepopen
// 0x40 is set, and rba set to filepos).
unsigned char* fiorefill(fcb* f);

// Writes the bufpos bytes of buf to the stream or the descriptor. 1 done
// (filepos advanced); 0 on a short write, which leaves errcode 16. bufpos is
// 0 afterwards either way.
int fioflush(ffc* c);

// Moves to c->rba. Mode 1: inside the buffered range only bufpos/bufrem
// move; otherwise seek, empty the buffer, close any open block and refill.
// Mode 0: seek only (filepos = rba). 1 done; 0 when the seek failed (the
// ffc's msg is then kMsgReposition).
int fioreposition(fcb* f, int mode);

// Byte address of the current record's first byte (descriptor included even
// when it was stripped from the record).
inline int64_t fiorecpos(const ffc* c) {
  // recaddr is where the bytes handed out began; a stripped descriptor word
  // stands just before them.
  int64_t pos = c->recaddr;
  bool vfamily = c->recfm == kRecfmV || c->recfm == kRecfmV2 || c->recfm == kRecfmMfv;
  if (vfamily && (c->rdwopts & kRoNoRdw)) pos -= c->dwlen;
  return pos;
}

// Reports msg (null: the fcb's message, else the ffc's, else "Unknown
// error."), stores it in both records, and prints the report line on
// standard output unless the message begins with "K".
void fioreport(fcb* f, const char* msg);

// A keyed or addressed read found nothing: clears the end-of-data and
// reposition-pending bits and reports kMsgNotFound (silently).
void fionotfound(fcb* f);

// Byte comparison of two keys of length bytes: negative, 0, positive. A
// length of 0 compares equal.
int fiokeycmp(const ffc* c, const unsigned char* a, const unsigned char* b, int32_t length);

}  // namespace rsf
