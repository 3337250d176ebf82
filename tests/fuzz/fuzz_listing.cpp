// Prints arbitrary records with every print type under arbitrary page and
// data widths, depths and dump settings. The listing goes to /dev/null; what
// is checked is that no print line, header line or heading is written
// outside its buffer (run under the address and undefined-behaviour
// sanitizers).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/diag.h"
#include "listing/listing.h"
#include "model/cmw.h"
#include "model/node.h"

namespace {

constexpr int kTypes[] = {rsf::kPtNumbered, rsf::kPtLine,       rsf::kPtSpace, rsf::kPtSkip,
                          rsf::kPtText,     rsf::kPtTextReport, rsf::kPtDumpD, rsf::kPtDumpDX,
                          rsf::kPtDumpDA,   rsf::kPtDumpDE,     rsf::kPtRecN,  rsf::kPtRecC,
                          rsf::kPtRecH,     rsf::kPtRecB,       rsf::kPtRecM,  rsf::kPtRecMC,
                          rsf::kPtRecMP};
constexpr int kTypeCount = int(sizeof kTypes / sizeof kTypes[0]);

std::vector<unsigned char> block;
rsf::StatementNode printNode;

void setUpOnce() {
  block.assign(rsf::kCmwSize, ' ');
  std::memset(block.data() + rsf::kRunState, 0, rsf::kCmwSize - rsf::kRunState);
  rsf::cmw = block.data();
  std::memcpy(rsf::cmw + rsf::kHeadingLine + 2, "RECSIFT/OS2 2.08", 16);
  std::memcpy(rsf::cmw + rsf::kDateAreaOff + 34, "2026/12/22 10:30:00.0", 21);
  rsf::setDiag(std::fopen("/dev/null", "w"));
  rsf::lstInitSettings();
  rsf::lstSetName("/dev/null");
  printNode.kind = rsf::kKindPlain;
  printNode.opcode = rsf::kOpPrint;
}

int32_t word(const uint8_t* p) { return int32_t(p[0]) << 8 | p[1]; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (block.empty()) setUpOnce();
  if (size < 8) return 0;
  // Settings: widths up to 65535, depths from 1, with or without the length
  // field, suppression on or off, frame characters, statement numbers.
  rsf::lst.pageWidth = word(data);
  rsf::lst.dataWidth = word(data + 2);
  rsf::lstSetPageDepth(1 + data[4]);
  rsf::lst.recLenDisplay = (data[5] & 1) != 0 ? 8 : 0;
  rsf::lst.dumpAll = (data[5] & 2) != 0;
  rsf::lst.lineCounters = (data[5] & 4) != 0;
  printNode.rflags = (data[5] & 8) != 0 ? rsf::kRfDumpAll : 0;
  printNode.arg = (data[5] & 16) != 0 ? data[6] << 8 | data[7] : 0;
  printNode.selid = word(data + 6) * 1000;
  printNode.execCount = int32_t(uint32_t(word(data + 4)) * 100000u);
  rsf::program.current = (data[5] & 32) != 0 ? &printNode : nullptr;
  rsf::rsSetBE(rsf::kRsUxlrecl, int32_t(uint32_t(word(data + 2)) * 40000u));
  rsf::lstHeaderRebuild();
  if ((data[5] & 64) != 0) rsf::lstResetPages();
  size_t pos = 8;
  std::string text;
  while (pos + 3 <= size) {
    int type = kTypes[data[pos] % kTypeCount];
    size_t len = size_t(word(data + pos + 1));
    pos += 3;
    len = std::min(len, size - pos);
    const uint8_t* payload = data + pos;
    pos += len;
    if (type == rsf::kPtNumbered || type == rsf::kPtLine) {
      text.assign(reinterpret_cast<const char*>(payload), len);
      rsf::lstprint(text.c_str(), type, int32_t(len) * 977);
    } else if (type == rsf::kPtSpace || type == rsf::kPtSkip) {
      rsf::lstprint(nullptr, type, len > 0 ? int32_t(payload[0]) - 8 : 0);
    } else {
      // An exact-size copy, so that a read past the field is caught.
      std::vector<uint8_t> field(payload, payload + len);
      rsf::lstPrintLength(int32_t(len));
      rsf::lstprint(field.data(), type, 0);
    }
  }
  return 0;
}
