* The demo job: pick the customers of region A out of a text file, write
* them as fixed-length 60-byte records, and show a few in the listing.
READ customer.txt                  *> the bundled text file
IF P 1 = 'A'
THEN WRITE REGIONA.DAT RECFM F LRECL 60
THEN PRINT STOPAFT 3               *> the first three in character form
THEN PRINT TYPE D STOPAFT 1        *> and one as a dump
