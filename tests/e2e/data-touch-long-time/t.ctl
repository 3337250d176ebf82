* File time from a blank-padded field of 80 bytes.
READ IN.TXT
TOUCH 12 AT 1 FTIME 80 AT 13
WRITE OUT.TXT
