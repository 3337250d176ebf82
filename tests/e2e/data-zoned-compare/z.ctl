* Zoned fields compare with numbers by their value (4J is -41, 6{ is +60).
READ IN.TXT
IF 2 AT 17 TYPE Z GE 40
THEN WRITE HIGH.TXT EOL LF
ELSE WRITE LOW.TXT EOL LF
