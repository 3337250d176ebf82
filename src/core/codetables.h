// The two code tables between ASCII and EBCDIC. Each is a permutation of
// 0-255 and the exact inverse of the other, so translating there and back
// gives the same bytes.
#pragma once

namespace rsf {

extern const unsigned char kAsciiToEbcdic[256];
extern const unsigned char kEbcdicToAscii[256];

}  // namespace rsf
