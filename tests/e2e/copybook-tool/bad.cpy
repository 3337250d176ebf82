       01  ORDER-REC.
           05  ORDER-ID        PIC X(6).
           05  ORDER-AMT       PIC S9(5)V99 COMP-3 OCCURS 1 TO 3
                               DEPENDING ON ORDER-COUNT.
           05  ORDER-NOTE      PIC X(2) REDEFINES NOTHING.
