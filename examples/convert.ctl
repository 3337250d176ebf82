* The conversion demo: EBCDIC account records (number, name, a packed
* balance with two decimals at 27, a packed item count at 33) turned into
* a readable text file, one line per account.
READ accounts.ebc RECFM F LRECL 40 WORKLEN 100  *> the bundled EBCDIC file
MOVE ' ' TO P 41 LEN 60 FILL ' '                *> a blank line after the record
CVEA P 1 LEN 6 TO P 41                          *> account number to ASCII
CVEA P 7 LEN 20 TO P 49                         *> name to ASCII
CVPC P 27 LEN 6 TO P 70 FMT 'ZZZ,ZZZ,ZZ9.99-'   *> balance, edited
CVPC P 33 LEN 3 TO P 86 FMT 'ZZ,ZZ9'            *> item count, edited
WRITE accounts.txt FROM P 41 LEN 51 EOL LF
