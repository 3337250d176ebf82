#include "compiler/keyform.h"

#include <cstring>
#include <string_view>

#include "compiler/cursor.h"
#include "compiler/operand.h"
#include "fio/ffc.h"
#include "model/errors.h"
#include "model/fieldref.h"
#include "model/node.h"
#include "model/token.h"

namespace rsf {

namespace {

// Node bits of each form; the alias lists are tried in this order.
struct KeyedForm {
  std::string_view aliases;
  unsigned char flags;   // kNfKeyGe, kNfStartPos
  unsigned char cflags;  // kCfKeyEqual
  unsigned char rflags;  // kRfRba, kRfRecNo
};
constexpr KeyedForm kForms[] = {
    {"KEY,KEQ", 0, kCfKeyEqual, 0},
    {"START,STARTKEY,STARTKGE", kNfKeyGe | kNfStartPos, 0, 0},
    {"STARTKEQ", kNfStartPos, kCfKeyEqual, 0},
    {"KGE", kNfKeyGe, 0, 0},
    {"RBA", 0, 0, kRfRba},
    {"STARTRBA", kNfStartPos, 0, kRfRba},
    {"STARTREC,STARTISN", kNfStartPos, 0, kRfRecNo},
    {"REC,ISN", 0, 0, kRfRecNo},
};
static_assert(sizeof kForms / sizeof kForms[0] == 8);

// The key: a field of the current record (a length first, n AT p, P p LEN
// n, a range) or a literal.
constexpr uint32_t kKeyOptions = opLengthFirst | opAt | opRange | opLiteral;
// The address or record number: a number (kept as a packed literal), or a
// field with its TYPE.
constexpr uint32_t kValueOptions = opValue2 | opLength | opType;

// Conversion of the address operand to the file's 8-byte binary address:
// source type in the high nibble, binary (2) in the low one.
constexpr int32_t kKeyArg = 51;

bool constantOperand(const FieldRef* r) {
  return r != nullptr && (r->posKind == kPosAbsolute || r->posKind == kPosImmediate);
}

}  // namespace

void readKeyedForm(StatementNode* n, ffc* f) {
  const KeyedForm* form = nullptr;
  for (const KeyedForm& k : kForms) {
    if (findKeyword(k.aliases) != nullptr) {
      form = &k;
      break;
    }
  }
  if (form == nullptr) return;
  if ((n->flags & kNfCat) != 0) {
    errnote(110);
    return;
  }
  n->flags |= form->flags;
  n->cflags |= form->cflags;
  n->rflags |= form->rflags;
  const bool start = (form->flags & kNfStartPos) != 0;
  if (form->rflags == 0) {
    f->accessopts |= kAoKey;
    f->keepopen |= start ? kKoStart : uint8_t(kKoStart | kKoKeepOpen);
    if (f->kind == FileKind::File && ((f->keyflags & kKfKeypos) == 0 || f->keypos < 0)) {
      errnote(63);
      return;
    }
    if (parseOperand(&n->op2, kKeyOptions) != 0) return;
    n->arg = kKeyArg;
    const FieldRef* key = n->op2;
    if ((key->lenKind == kLenConst) && key->lenValue > f->keylen) f->keylen = key->lenValue;
  } else {
    f->accessopts |= (form->rflags & kRfRba) != 0 ? kAoRba : kAoRec;
    f->keepopen |= uint8_t(kKoStart | kKoKeepOpen);
    if (parseOperand(&n->op2, kValueOptions) != 0) return;
    FieldRef* value = n->op2;
    if (value->dataType == kTypeNone) value->dataType = lastDataType;
    n->arg = 16 * int32_t(value->dataType) + 2;
  }
  if (!start && constantOperand(n->op2) && n->stopAft == 0) n->stopAft = 1;
}

}  // namespace rsf
