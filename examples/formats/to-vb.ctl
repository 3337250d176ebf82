* Fixed records to variable blocked records. The trailing blanks of each
* record are dropped on output (TRUNC), so a record holds its 52 bytes of
* data behind a 4-byte record descriptor word; each block of records starts
* with a 4-byte block descriptor word. LRECL counts the descriptor too.
READ customer.f RECFM F LRECL 60
WRITE customer.vb RECFM VB LRECL 64
