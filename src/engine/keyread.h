// The keyed and addressed READ statements at run time: what a READ with
// KEY/KEQ, KGE, a START form, RBA or REC asks of the record I/O library.
// Owns turning the statement's key field into the file's key argument and
// its address or record-number field into the file's byte address; the
// request itself, the not-found record and the record area are the I/O
// executor's.
#pragma once

namespace rsf {

struct ffc;
struct StatementNode;

// Whether s reads by key or at an address this time (a START form reads so
// only once).
bool keyedRead(const StatementNode* s);

// Prepares f for the keyed or addressed request of s and returns its code
// (4 equal key, 5 first key not lower, 6 at f->rba); a START form drops its
// keyed bits, so that later executions read sequentially. 0 after an error
// was noted (542: the address field cannot be resolved; 544: it holds no
// number of its type; 545: the key field cannot be resolved).
int keyedRequest(StatementNode* s, ffc* f);

}  // namespace rsf
