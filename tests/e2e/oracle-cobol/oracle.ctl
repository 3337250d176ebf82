* Every conversion and arithmetic statement below writes its result into
* the blank result areas (positions 51-340, 361-460) of records made by
* oragen.cob,
* which writes the same records with COBOL's results into EXPECT.DAT.
READ DATA.DAT RECFM F LRECL 460
CVPC 8 AT 1 TO P 51 FMT '-ZZZ,ZZZ,ZZZ,ZZZ,ZZ9'     *> T1
CVPC 8 AT 1 TO 15 AT 71                            *> T2
CVPZ 4 AT 9 TO 7 AT 86                             *> T3
UNPK 3 AT 13 TO P 93 FMT '+9999'                   *> T4
CVPC 3 AT 16 TO P 98 FMT 'ZZZZ9'                   *> T5
CVBC 4 AT 19 TO P 103 FMT '-Z,ZZZ,ZZZ,ZZ9'         *> T6
UNPKB 2 AT 23 TO 5 AT 117                          *> T7
CVBC 8 AT 25 TO P 122 FMT '+ZZZZZZZZZZZZZZZZZZ9'   *> T8
CVBC 1 AT 33 TO P 142 FMT 'ZZ9'                    *> T9
CVBZ 4 AT 19 TO 10 AT 145                          *> T10
CVPC 8 AT 1 TO P 155 FMT 'ZZ,ZZZ,ZZZ,ZZZ,ZZ9.99-'   *> T11
CVPC 4 AT 9 TO P 177 FMT 'ZZZ9'                    *> T12
CVPB 8 AT 1 TO 8 AT 181                            *> C1
CVB 4 AT 9 TO 4 AT 189                             *> C2
CVD 4 AT 19 TO 6 AT 193                            *> C3
CVBP 8 AT 25 TO 10 AT 199                          *> C4
PK 7 AT 34 TO 4 AT 209                             *> C5
PACKB 7 AT 34 TO 4 AT 213                          *> C6
CVBB 2 AT 23 TO 4 AT 217                           *> C7
ADD 4 AT 9 TO 8 AT 1 INTO 9 AT 221                 *> A1
SUB 4 AT 9 FROM 8 AT 1 INTO 9 AT 230               *> A2
MULT 8 AT 1 BY 4 AT 9 INTO 12 AT 239               *> A3
DIV 8 AT 1 BY 4 AT 9 INTO 8 AT 251 REM 4 AT 259    *> A4
ADD 8 AT 1 TO 4 AT 9 INTO 4 AT 263                 *> A6
MULT 3 AT 13 BY 3 AT 16 INTO 5 AT 267              *> A7
ADD 2 AT 23 TO 4 AT 19 INTO 8 AT 272 TYPE B        *> R1
SUB 2 AT 23 FROM 4 AT 19 INTO 8 AT 280 TYPE B      *> R2
MULT 4 AT 19 BY 2 AT 23 INTO 8 AT 288 TYPE B       *> R3
DIV 4 AT 19 BY 2 AT 23 INTO 4 AT 296 REM 2 AT 300 TYPE B  *> R4
DIV 8 AT 25 BY 2 AT 23 INTO 8 AT 302 REM 2 AT 310 TYPE B  *> R6
MULT 7 AT 34 BY 3 AT 41 INTO 10 AT 312 TYPE Z      *> Z1
DIV 7 AT 34 BY 3 AT 41 INTO 7 AT 322 REM 3 AT 329 TYPE Z  *> Z2
ADD 3 AT 41 TO 7 AT 34 INTO 8 AT 332 TYPE Z        *> Z4
ADD 4 AT 357 TO 16 AT 341 INTO 16 AT 361          *> L1
MULT 16 AT 341 BY 4 AT 357 INTO 16 AT 377         *> L2
DIV 16 AT 341 BY 4 AT 357 INTO 16 AT 393 REM 4 AT 409  *> L3
ADD -12345 TO 8 AT 1 INTO 9 AT 421                *> I1
MULT 4 AT 19 BY -3 INTO 8 AT 430 TYPE B           *> I2
DIV 8 AT 1 BY 7 INTO 8 AT 438 REM 4 AT 446        *> I3
CVZB 7 AT 34 TO 4 AT 450                          *> C8
CVZP 7 AT 34 TO 4 AT 454                          *> C9
WRITE OUT.DAT RECFM F LRECL 460
