/*
 * Hands out zeroed operand records and keeps a set of those still outstanding, so that the process
 * reset can return whatever is left. Creation adds a record to the set and single release removes
 * it, so records must pass through these functions. The rest releases the terms hanging from a
 * head record and renders a record as text without changing it.
 */
#include "model/fieldref.h"

#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "core/logicerr.h"
#include "core/reset.h"
#include "core/storage.h"
#include "model/cmw.h"
#include "model/errors.h"

namespace rsf {

namespace {
// Every FieldRef made and not yet given back. Operands are shared between
// nodes (an AND chain shares op1), symbols and file records, so no owner can
// give them back alone; the reset gives back each one once.
std::unordered_set<FieldRef*> liveFields;

void resetFields() {
  for (FieldRef* f : liveFields) kelgfreeBlock(reinterpret_cast<void**>(&f), "FLD");
  liveFields.clear();
}
const bool fieldsReset = registerReset(Layer::Model, resetFields);
}  // namespace

FieldRef* newFieldRef() {
  auto* f = static_cast<FieldRef*>(kelgcore(int32_t(sizeof(FieldRef)), 0, "FLD"));
  liveFields.insert(f);
  return f;
}

void freeFieldRef(FieldRef*& f, const char* tag) {
  // The entry must go before kelgfree, while f still holds the address; a record left in the set
  // would be given back again by resetFields.
  if (f != nullptr) liveFields.erase(f);
  kelgfree(f, tag);
}

FieldRef* fieldAlloc(FieldRef** ref) {
  if (ref == nullptr) logicerr(9301);  // allocate-or-clear needs a slot
  if (*ref == nullptr) *ref = newFieldRef();
  std::memset(*ref, 0, sizeof(FieldRef));
  return *ref;
}

void freeFieldTerms(FieldRef* f) {
  if (f == nullptr) return;
  FieldRef* t = f->next;
  while (t != nullptr) {
    // The link is read first because freeFieldRef gives back the record and nulls t.
    FieldRef* after = t->next;
    freeFieldRef(t, "fldx");
    t = after;
  }
  f->next = nullptr;
  if (f->rangeEnd != nullptr) {
    // The range end can head a sum of its own, so its terms go before it does.
    freeFieldTerms(f->rangeEnd);
    freeFieldRef(f->rangeEnd, "fldx");
  }
}

namespace {

std::string hex2(unsigned v) {
  char buf[12];
  std::snprintf(buf, sizeof buf, "%02x", v);
  return buf;
}

void appendSide(std::string& s, const char* name, unsigned kind, int32_t value, int32_t base,
                uint32_t flags) {
  if (kind == 0 && value == 0 && base == 0 && flags == 0) return;
  if (!s.empty()) s += ' ';
  s += name;
  s += '=' + std::to_string(kind) + ':' + std::to_string(value);
  // Base and flags appear only when nonzero: kind 4, value 2, base 3, flags 0x04 gives "4:2@3/04".
  if (base != 0) s += '@' + std::to_string(base);
  if (flags != 0) s += '/' + hex2(flags);
}

void appendTerm(std::string& s, const FieldRef* f) {
  appendSide(s, "pos", f->posKind, f->posValue, f->posBase, f->posFlags);
  appendSide(s, "len", f->lenKind, f->lenValue, f->lenBase, f->lenFlags);
}

}  // namespace

std::string formatFieldRef(const FieldRef* f) {
  if (f == nullptr) return "null";
  std::string s;
  appendTerm(s, f);
  if (f->dataType != 0) s += " type=" + std::to_string(f->dataType);
  if (f->address != nullptr) {
    // An address inside cmw prints as an offset, which doesn't depend on where that area was
    // allocated.
    if (cmw != nullptr && f->address >= cmw && f->address < cmw + kCmwSize) {
      s += " cmw+" + std::to_string(f->address - cmw);
    } else if (f->posKind == kPosAbsolute) {
      s += " lit=";
      // Two digits per byte: bytes 0x41 0x42 give "lit=4142"; a length of 0 or less leaves "lit="
      // bare.
      for (int32_t i = 0; i < f->length; ++i) s += hex2(f->address[i]);
    }
  }
  if (f->rangeEnd != nullptr) s += " end=(" + formatFieldRef(f->rangeEnd) + ")";
  // Follows the links without testing kFrChained, so every linked term shows; an all-zero one
  // prints as "+()".
  for (const FieldRef* t = f->next; t != nullptr; t = t->next) {
    std::string term;
    appendTerm(term, t);
    s += " +(" + term + ")";
  }
  if (s.empty()) s = "empty";
  return s;
}

}  // namespace rsf
