      *> The packed-edit job's COBOL peer: reads 80-byte records (the file
      *> named by the first argument), edits the 8-byte packed field at
      *> position 20 with the picture -ZZZ,ZZZ,ZZZ,ZZZ,ZZ9 and writes one
      *> text line per record to the file "out".
       IDENTIFICATION DIVISION.
       PROGRAM-ID. pkedit.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT IN-FILE ASSIGN TO IN-NAME ORGANIZATION SEQUENTIAL.
           SELECT OUT-FILE ASSIGN TO "out" ORGANIZATION LINE SEQUENTIAL.
       DATA DIVISION.
       FILE SECTION.
       FD IN-FILE.
       01 IN-REC.
          05 FILLER PIC X(19).
          05 AMOUNT PIC S9(15) COMP-3.
          05 FILLER PIC X(53).
       FD OUT-FILE.
       01 OUT-REC PIC -ZZZ,ZZZ,ZZZ,ZZZ,ZZ9.
       WORKING-STORAGE SECTION.
       01 IN-NAME PIC X(4096).
       01 AT-END  PIC X VALUE "N".
       PROCEDURE DIVISION.
           ACCEPT IN-NAME FROM ARGUMENT-VALUE
           OPEN INPUT IN-FILE OUTPUT OUT-FILE
           PERFORM UNTIL AT-END = "Y"
              READ IN-FILE
                 AT END MOVE "Y" TO AT-END
                 NOT AT END MOVE AMOUNT TO OUT-REC WRITE OUT-REC
              END-READ
           END-PERFORM
           CLOSE IN-FILE OUT-FILE
           STOP RUN.
