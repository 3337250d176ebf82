* Text lines to fixed 60-byte records: each line is padded with blanks to
* 60 bytes; the records follow each other with no line ends.
READ customer.txt
WRITE customer.f RECFM F LRECL 60
