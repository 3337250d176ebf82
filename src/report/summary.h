// The end-of-run summary: reports the pending error, closes every file,
// prints the SUMMARY section (statement groups, file lines and notes),
// applies the final return-code rules (16 for no output, 4 for an input not
// read to its end), prints the warning lines and the abnormal-end line, and
// writes the WTO record totals to the diagnostic stream.
// It reads the statement list, the file control records and the run-end
// state; it prints through the listing (lstprint) and changes nothing else
// but RETCD and the files' open state.
#pragma once

namespace rsf {

// Called once by the run driver after the run, also when resolution failed
// (its error is then the pending one). Returns the pending error number that
// was reported (0 when none).
int summaryReport();

}  // namespace rsf
