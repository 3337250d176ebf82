* Packed arithmetic over three records; every failure counts, the run goes on.
READ IN.DAT RECFM F LRECL 6
ADD 2 AT 3 TO 2 AT 1              *> 999 + 3 loses a digit on the first record
DIV 2 AT 1 BY 2 AT 5 REM 1 AT 6   *> by zero on records 1 and 3
MULT 2 AT 3 BY 10 INTO 2 AT 5
WRITE OUT.DAT RECFM F LRECL 6
