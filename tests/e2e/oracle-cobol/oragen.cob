      *> Writes the operand records of the oracle check (DATA.DAT), the
      *> same records with every result as COBOL computes it (EXPECT.DAT),
      *> and how many records each checked statement is expected to fail
      *> on (COUNTS.TXT). Where the tool's rules differ from COBOL's the
      *> expected bytes follow the tool, each such place marked "Tool:".
      *> Compiled with -free -fsign=EBCDIC -fnotrunc: overpunched signs
      *> '{' A-I '}' J-R, and binary fields that hold their full bytes.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. oragen.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT DATA-FILE ASSIGN TO "DATA.DAT" ORGANIZATION SEQUENTIAL.
           SELECT EXPECT-FILE ASSIGN TO "EXPECT.DAT" ORGANIZATION SEQUENTIAL.
           SELECT COUNT-FILE ASSIGN TO "COUNTS.TXT" ORGANIZATION LINE SEQUENTIAL.
       DATA DIVISION.
       FILE SECTION.
       FD DATA-FILE.
       01 DATA-OUT PIC X(460).
       FD EXPECT-FILE.
       01 EXPECT-OUT PIC X(460).
       FD COUNT-FILE.
       01 COUNT-OUT PIC X(20).
       WORKING-STORAGE SECTION.
      *> The record: operands in 1-50, results from 51 (blank in DATA.DAT);
      *> the 31-digit operands at 341-360 and their results after them.
       01 REC.
          05 PA  PIC S9(15) COMP-3.
          05 PB  PIC S9(7)  COMP-3.
          05 PE  PIC S9(4)  COMP-3.
          05 PU  PIC 9(5)   COMP-3.
          05 BA  PIC S9(9)  COMP.
          05 BB  PIC S9(4)  COMP.
          05 BD  PIC S9(18) COMP.
          05 B1  BINARY-CHAR UNSIGNED.
          05 ZA  PIC S9(7).
          05 ZB  PIC S9(3).
          05 FILLER PIC X(7).
          05 RES.
             10 T1  PIC -ZZZ,ZZZ,ZZZ,ZZZ,ZZ9.
             10 T2  PIC S9(15).
             10 T3  PIC S9(7).
             10 T4  PIC +9999.
             10 T5  PIC ZZZZ9.
             10 T6  PIC -Z,ZZZ,ZZZ,ZZ9.
             10 T7  PIC S9(5).
             10 T8  PIC +Z(18)9.
             10 T9  PIC ZZ9.
             10 T10 PIC S9(10).
             10 T11 PIC ZZ,ZZZ,ZZZ,ZZZ,ZZ9.99-.
             10 T12 PIC ZZZ9.
             10 C1  PIC S9(18) COMP.
             10 C2  PIC S9(9)  COMP.
             10 C3  PIC S9(11) COMP-3.
             10 C4  PIC S9(19) COMP-3.
             10 C5  PIC S9(7)  COMP-3.
             10 C6  PIC S9(9)  COMP.
             10 C7  PIC S9(9)  COMP.
             10 A1  PIC S9(17) COMP-3.
             10 A2  PIC S9(17) COMP-3.
             10 A3  PIC S9(23) COMP-3.
             10 A4  PIC S9(15) COMP-3.
             10 A5  PIC S9(7)  COMP-3.
             10 A6  PIC S9(7)  COMP-3.
             10 A7  PIC S9(9)  COMP-3.
             10 R1  PIC S9(18) COMP.
             10 R2  PIC S9(18) COMP.
             10 R3  PIC S9(18) COMP.
             10 R4  PIC S9(9)  COMP.
             10 R5  PIC S9(4)  COMP.
             10 R6  PIC S9(18) COMP.
             10 R7  PIC S9(4)  COMP.
             10 Z1  PIC S9(10).
             10 Z2  PIC S9(7).
             10 Z3  PIC S9(3).
             10 Z4  PIC S9(8).
             10 FILLER PIC X(1).
          05 PL  PIC S9(31) COMP-3.
          05 PM  PIC S9(7)  COMP-3.
          05 LRES.
             10 L1  PIC S9(31) COMP-3.
             10 L2  PIC S9(31) COMP-3.
             10 L3  PIC S9(31) COMP-3.
             10 L4  PIC S9(7)  COMP-3.
             10 FILLER PIC X(8).
          05 IRES.
             10 I1  PIC S9(17) COMP-3.
             10 I2  PIC S9(18) COMP.
             10 I3  PIC S9(15) COMP-3.
             10 I4  PIC S9(7)  COMP-3.
             10 C8  PIC S9(9)  COMP.
             10 C9  PIC S9(7)  COMP-3.
             10 FILLER PIC X(3).
       01 WORK.
          05 CASE-NO  PIC 9(4) VALUE 0.
          05 CASES    PIC 9(4) VALUE 0.
          05 X        PIC S9(18).
          05 W        PIC S9(31).
          05 W2       PIC S9(38).
          05 Y        PIC S9(18).
          05 ND       PIC 99.
          05 SEED     PIC 9(8) VALUE 20261225.
          05 RND      PIC S9V9(17) COMP-3.
          05 SCRATCH  PIC S9(7) COMP-3.
       01 COUNTS.
          05 N-T12 PIC 9(5) VALUE 0.
          05 N-A4  PIC 9(5) VALUE 0.
          05 N-A6  PIC 9(5) VALUE 0.
          05 N-R1  PIC 9(5) VALUE 0.
          05 N-R2  PIC 9(5) VALUE 0.
          05 N-R3  PIC 9(5) VALUE 0.
          05 N-R4  PIC 9(5) VALUE 0.
          05 N-R6  PIC 9(5) VALUE 0.
          05 N-Z2  PIC 9(5) VALUE 0.
          05 N-Z4  PIC 9(5) VALUE 0.
          05 N-L1  PIC 9(5) VALUE 0.
          05 N-L2  PIC 9(5) VALUE 0.
          05 N-L3  PIC 9(5) VALUE 0.
          05 N-I2  PIC 9(5) VALUE 0.
       01 COUNT-LINE.
          05 CL-NAME  PIC X(4).
          05 FILLER   PIC X VALUE SPACE.
          05 CL-COUNT PIC 9(5).
       PROCEDURE DIVISION.
           OPEN OUTPUT DATA-FILE EXPECT-FILE COUNT-FILE
           COMPUTE RND = FUNCTION RANDOM(SEED)
           PERFORM VARYING CASE-NO FROM 1 BY 1 UNTIL CASE-NO > 260
              PERFORM SET-OPERANDS
              MOVE SPACES TO RES LRES IRES
              WRITE DATA-OUT FROM REC
              PERFORM COMPUTE-RESULTS
              WRITE EXPECT-OUT FROM REC
              ADD 1 TO CASES
           END-PERFORM
           MOVE "T12" TO CL-NAME MOVE N-T12 TO CL-COUNT PERFORM PUT-COUNT
           MOVE "A4"  TO CL-NAME MOVE N-A4  TO CL-COUNT PERFORM PUT-COUNT
           MOVE "A6"  TO CL-NAME MOVE N-A6  TO CL-COUNT PERFORM PUT-COUNT
           MOVE "R1"  TO CL-NAME MOVE N-R1  TO CL-COUNT PERFORM PUT-COUNT
           MOVE "R2"  TO CL-NAME MOVE N-R2  TO CL-COUNT PERFORM PUT-COUNT
           MOVE "R3"  TO CL-NAME MOVE N-R3  TO CL-COUNT PERFORM PUT-COUNT
           MOVE "R4"  TO CL-NAME MOVE N-R4  TO CL-COUNT PERFORM PUT-COUNT
           MOVE "R6"  TO CL-NAME MOVE N-R6  TO CL-COUNT PERFORM PUT-COUNT
           MOVE "Z2"  TO CL-NAME MOVE N-Z2  TO CL-COUNT PERFORM PUT-COUNT
           MOVE "Z4"  TO CL-NAME MOVE N-Z4  TO CL-COUNT PERFORM PUT-COUNT
           MOVE "L1"  TO CL-NAME MOVE N-L1  TO CL-COUNT PERFORM PUT-COUNT
           MOVE "L2"  TO CL-NAME MOVE N-L2  TO CL-COUNT PERFORM PUT-COUNT
           MOVE "L3"  TO CL-NAME MOVE N-L3  TO CL-COUNT PERFORM PUT-COUNT
           MOVE "I2"  TO CL-NAME MOVE N-I2  TO CL-COUNT PERFORM PUT-COUNT
           CLOSE DATA-FILE EXPECT-FILE COUNT-FILE
           STOP RUN.

       PUT-COUNT.
           WRITE COUNT-OUT FROM COUNT-LINE.

      *> Cases 1-20 are chosen: zero, one, minus one, the maxima and minima
      *> of every field, the 32-bit limits, divisions with negative
      *> operands and trailing zeros; the rest are drawn at random with a
      *> random digit count (odd and even) and a random sign.
       SET-OPERANDS.
           EVALUATE CASE-NO
             WHEN 1
               MOVE 0 TO PA PB PE PU BA BB BD B1 ZA ZB
             WHEN 2
               MOVE 1 TO PA PB PE PU BA BB BD B1 ZA ZB
             WHEN 3
               MOVE -1 TO PA PB PE BA BB BD ZA ZB
               MOVE 1 TO PU B1
             WHEN 4
               MOVE 999999999999999 TO PA MOVE 9999999 TO PB
               MOVE 9999 TO PE MOVE 99999 TO PU
               MOVE 2147483647 TO BA MOVE 32767 TO BB
               MOVE 999999999999999999 TO BD MOVE 255 TO B1
               MOVE 9999999 TO ZA MOVE 999 TO ZB
             WHEN 5
               MOVE -999999999999999 TO PA MOVE -9999999 TO PB
               MOVE -9999 TO PE MOVE 0 TO PU
               MOVE -2147483648 TO BA MOVE -32768 TO BB
               MOVE -999999999999999999 TO BD MOVE 0 TO B1
               MOVE -9999999 TO ZA MOVE -999 TO ZB
             WHEN 6
               MOVE -999999999999999 TO PA MOVE 9999999 TO PB
               MOVE -2147483648 TO BA MOVE -1 TO BB
               MOVE 999999999999999999 TO BD MOVE 128 TO B1
               MOVE 9999999 TO ZA MOVE -999 TO ZB
               MOVE 1000 TO PE MOVE 10000 TO PU
             WHEN 7
               MOVE -7 TO PA BA BD ZA PE MOVE 3 TO PB BB ZB PU
               MOVE 7 TO B1
             WHEN 8
               MOVE 7 TO PA BA BD ZA PE MOVE -3 TO PB BB ZB
               MOVE 3 TO PU B1
             WHEN 9
               MOVE -10 TO PA BA ZA PE MOVE 10 TO PB BB PU B1
               MOVE -120 TO BD MOVE -10 TO ZB
             WHEN 10
               MOVE 2147483647 TO BA MOVE 2 TO BB
               MOVE 123456789012345 TO PA MOVE -1234567 TO PB
               MOVE -1000 TO PE MOVE 1 TO PU
               MOVE 4294967296 TO BD MOVE 99 TO B1
               MOVE 1234567 TO ZA MOVE 100 TO ZB
             WHEN 11
               MOVE -2147483648 TO BA MOVE 2 TO BB
               MOVE -100000000000000 TO PA MOVE 10000 TO PB
               MOVE 9999999 TO ZA MOVE 1 TO ZB
             WHEN 12
               MOVE 46341 TO BA MOVE 32767 TO BB
               MOVE -9999 TO PB MOVE 999999999999999 TO PA
               MOVE -999999999999999999 TO BD MOVE -32768 TO BB
             WHEN 13
               MOVE 65536 TO BA MOVE -32768 TO BB
               MOVE 5 TO PA MOVE -9999999 TO PB
               MOVE 2147483648 TO BD
               MOVE -5 TO ZA MOVE 9 TO ZB
             WHEN 14
               MOVE 1000000 TO PB MOVE -1 TO PA
               MOVE 9000001 TO ZA MOVE -990 TO ZB
             WHEN 15
               MOVE 2147483640 TO BA MOVE 7 TO BB
               MOVE -9999999 TO PB MOVE -999999990000001 TO PA
             WHEN 16 THRU 20
               PERFORM RANDOM-OPERANDS
               MOVE 0 TO PB BB ZB
             WHEN OTHER
               PERFORM RANDOM-OPERANDS
           END-EVALUATE
      *> The long operands: the 31-digit maxima, products of more than 30
      *> digits, quotients of every size; a zero divisor in cases 1, 16-20.
           EVALUATE CASE-NO
             WHEN 1
               MOVE 0 TO PL PM
             WHEN 2
               MOVE 1 TO PL PM
             WHEN 3
               MOVE -1 TO PL PM
             WHEN 4
               MOVE 9999999999999999999999999999999 TO PL
               MOVE 9999999 TO PM
             WHEN 5
               MOVE -9999999999999999999999999999999 TO PL
               MOVE -9999999 TO PM
             WHEN 6
               MOVE 1000000000000000000000000000000 TO PL
               MOVE -10 TO PM
             WHEN 7
               MOVE -999999999999999999999999 TO PL
               MOVE 1000000 TO PM
             WHEN 8
               MOVE 2147483648 TO PL MOVE -1 TO PM
             WHEN 16 THRU 20
               PERFORM DRAW31 MOVE W TO PL MOVE 0 TO PM
             WHEN OTHER
               PERFORM DRAW31 MOVE W TO PL
               MOVE 7 TO ND PERFORM DRAW MOVE X TO PM
           END-EVALUATE.

      *> W = a number of 1 to 31 digits (the count drawn), signed.
       DRAW31.
           COMPUTE RND = FUNCTION RANDOM
           COMPUTE Y = FUNCTION INTEGER(RND * 31) + 1
           MOVE 0 TO W
           IF Y > 13
              SUBTRACT 13 FROM Y
              COMPUTE RND = FUNCTION RANDOM
              COMPUTE W = FUNCTION INTEGER(RND * (10 ** Y))
              IF W >= 10 ** Y
                 COMPUTE W = 10 ** Y - 1
              END-IF
              MOVE 13 TO Y
           END-IF
           COMPUTE RND = FUNCTION RANDOM
           COMPUTE X = FUNCTION INTEGER(RND * (10 ** Y))
           IF X >= 10 ** Y
              COMPUTE X = 10 ** Y - 1
           END-IF
           COMPUTE W = W * (10 ** Y) + X
           COMPUTE RND = FUNCTION RANDOM
           IF RND < 0.5
              COMPUTE W = 0 - W
           END-IF.

       RANDOM-OPERANDS.
           MOVE 15 TO ND PERFORM DRAW MOVE X TO PA
           MOVE 7 TO ND PERFORM DRAW MOVE X TO PB
           MOVE 4 TO ND PERFORM DRAW MOVE X TO PE
           MOVE 5 TO ND PERFORM DRAW MOVE FUNCTION ABS(X) TO PU
           MOVE 10 TO ND PERFORM DRAW
           IF X > 2147483647 OR X < -2147483648
              COMPUTE X = FUNCTION MOD(X, 2147483648)
           END-IF
           MOVE X TO BA
           MOVE 5 TO ND PERFORM DRAW
           IF X > 32767 OR X < -32768
              COMPUTE X = FUNCTION MOD(X, 32768)
           END-IF
           MOVE X TO BB
           MOVE 18 TO ND PERFORM DRAW MOVE X TO BD
           MOVE 3 TO ND PERFORM DRAW
           COMPUTE B1 = FUNCTION MOD(X, 256)
           MOVE 7 TO ND PERFORM DRAW MOVE X TO ZA
           MOVE 3 TO ND PERFORM DRAW MOVE X TO ZB.

      *> X = a number of 1 to ND digits (the count itself drawn), signed.
       DRAW.
           COMPUTE RND = FUNCTION RANDOM
           COMPUTE Y = FUNCTION INTEGER(RND * ND) + 1
           COMPUTE RND = FUNCTION RANDOM
           COMPUTE X = FUNCTION INTEGER(RND * (10 ** Y))
           IF X >= 10 ** Y
              COMPUTE X = 10 ** Y - 1
           END-IF
           COMPUTE RND = FUNCTION RANDOM
           IF RND < 0.5
              COMPUTE X = 0 - X
           END-IF.

       COMPUTE-RESULTS.
           MOVE PA TO T1 T2
           MOVE PB TO T3
           MOVE PE TO T4
           MOVE PU TO T5
           MOVE BA TO T6 T10
           MOVE BB TO T7
           MOVE BD TO T8
           MOVE B1 TO T9
           COMPUTE T11 = PA / 100
      *> Tool: a value the mask cannot hold is all '*' and a failure; COBOL
      *> drops the high digits.
           IF PB > 9999 OR PB < -9999
              MOVE ALL "*" TO T12 (1:4) ADD 1 TO N-T12
           ELSE
              MOVE PB TO T12
           END-IF
      *> Tool: a zoned number it writes carries no sign on a positive last
      *> digit ('0'-'9'), where COBOL overpunches '{' or 'A'-'I'.
           INSPECT T2 (15:1) CONVERTING "{ABCDEFGHI" TO "0123456789"
           INSPECT T3 (7:1) CONVERTING "{ABCDEFGHI" TO "0123456789"
           INSPECT T7 (5:1) CONVERTING "{ABCDEFGHI" TO "0123456789"
           INSPECT T10 (10:1) CONVERTING "{ABCDEFGHI" TO "0123456789"
           MOVE PA TO C1
           MOVE PB TO C2
           MOVE BA TO C3
           MOVE BD TO C4
           MOVE ZA TO C5 C6 C8 C9
           MOVE BB TO C7

           ADD PB TO PA GIVING A1
           SUBTRACT PB FROM PA GIVING A2
           MULTIPLY PA BY PB GIVING A3
           DIVIDE PA BY PB GIVING A4 REMAINDER A5
              ON SIZE ERROR ADD 1 TO N-A4
           END-DIVIDE
      *> Both keep the low digits of a sum too long for its field and fail;
      *> Tool: a result whose kept digits are all zero is +0 (sign C),
      *> where COBOL keeps the sign of the lost value.
           ADD PA TO PB GIVING A6
           ADD PA TO PB GIVING SCRATCH
              ON SIZE ERROR COMPUTE N-A6 = N-A6 + 1
           END-ADD
           IF A6 = 0
              MOVE 0 TO A6
           END-IF
           MULTIPLY PE BY PU GIVING A7

      *> Tool: binary ADD, SUB and MULT compute in 32 bits whatever the
      *> result field's length: a result beyond the 32-bit range is a
      *> failure, and the wrapped 32-bit value is stored.
           COMPUTE X = BA + BB
           PERFORM WRAP32 MOVE X TO R1
           IF Y = 1 ADD 1 TO N-R1 END-IF
           COMPUTE X = BA - BB
           PERFORM WRAP32 MOVE X TO R2
           IF Y = 1 ADD 1 TO N-R2 END-IF
           COMPUTE X = BA * BB
           PERFORM WRAP32 MOVE X TO R3
           IF Y = 1 ADD 1 TO N-R3 END-IF
           IF BB = 0
              ADD 1 TO N-R4
           ELSE
              IF BA = -2147483648 AND BB = -1
      *> Tool: the quotient 2147483648 does not fit 4 bytes; the remainder
      *> 0 is stored, then the quotient's low four bytes, and it fails.
                 MOVE 0 TO R5 MOVE -2147483648 TO R4 ADD 1 TO N-R4
              ELSE
                 DIVIDE BA BY BB GIVING R4 REMAINDER R5
              END-IF
           END-IF
           DIVIDE BD BY BB GIVING R6 REMAINDER R7
              ON SIZE ERROR ADD 1 TO N-R6
           END-DIVIDE

           MULTIPLY ZA BY ZB GIVING Z1
           DIVIDE ZA BY ZB GIVING Z2 REMAINDER Z3
              ON SIZE ERROR ADD 1 TO N-Z2
           END-DIVIDE
           IF ZB NOT = 0
              INSPECT Z2 (7:1) CONVERTING "{ABCDEFGHI" TO "0123456789"
              INSPECT Z3 (3:1) CONVERTING "{ABCDEFGHI" TO "0123456789"
           END-IF
           INSPECT Z1 (10:1) CONVERTING "{ABCDEFGHI" TO "0123456789"
      *> Tool: ADD on zoned fields fails on every record and leaves its
      *> result as it was: zoned digits are not read as numbers there.
           ADD 1 TO N-Z4

      *> Both keep the low 31 digits of a sum too long; Tool: +0 as above.
           ADD PM TO PL GIVING L1
           COMPUTE W2 = PL + PM
           IF W2 > 9999999999999999999999999999999
              OR W2 < -9999999999999999999999999999999
              ADD 1 TO N-L1
           END-IF
           IF L1 = 0
              MOVE 0 TO L1
           END-IF
      *> Tool: a product is exact up to 30 digits; one that needs more
      *> keeps its low 30 digits and fails, where COBOL keeps the 31 the
      *> field holds.
           COMPUTE W2 = PL * PM
           IF W2 > 999999999999999999999999999999
              OR W2 < -999999999999999999999999999999
              ADD 1 TO N-L2
              COMPUTE W2 = FUNCTION MOD(FUNCTION ABS(W2),
                                        1000000000000000000000000000000)
              IF PL * PM < 0
                 COMPUTE W2 = 0 - W2
              END-IF
           END-IF
           MOVE W2 TO L2
           IF L2 = 0
              MOVE 0 TO L2
           END-IF
           DIVIDE PL BY PM GIVING L3 REMAINDER L4
              ON SIZE ERROR ADD 1 TO N-L3
           END-DIVIDE

      *> Immediate numbers as operands.
           ADD -12345 TO PA GIVING I1
           COMPUTE X = BA * -3
           PERFORM WRAP32 MOVE X TO I2
           IF Y = 1 ADD 1 TO N-I2 END-IF
           DIVIDE PA BY 7 GIVING I3 REMAINDER I4.

      *> X wrapped to 32-bit two's complement; Y = 1 when it had to be.
       WRAP32.
           MOVE 0 TO Y
           IF X > 2147483647 OR X < -2147483648
              MOVE 1 TO Y
              COMPUTE X = FUNCTION MOD(X + 2147483648, 4294967296)
                          - 2147483648
           END-IF.
