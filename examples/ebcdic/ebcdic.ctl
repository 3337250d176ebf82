* EBCDIC records to readable text. Each 30-byte record holds a name of 20
* EBCDIC characters (positions 1-20), a balance as a 5-byte packed decimal
* number with two decimals (21-25) and a count as a 4-byte binary number
* (26-29). The text line is built in the work area behind the record
* (positions 31 on) and written from there.
READ accounts.ebc RECFM F LRECL 30 WORKLEN 100
MOVE ' ' TO P 31 LEN 60 FILL ' '
CVEA P 1 LEN 20 TO P 31
CVPC P 21 LEN 5 TO P 52 FMT 'ZZZ,ZZZ,ZZ9.99-'
CVBC P 26 LEN 4 TO P 68 FMT 'ZZZZZ9-'
WRITE accounts.txt FROM P 31 LEN 44 EOL LF
PRINT TYPE D P 1 LEN 74 STOPAFT 1     *> the first record and its line
