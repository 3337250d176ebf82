000100*****************************************************************
000200* Sales record of the DTAR020 sample file, written for the tests *
000300* from the field positions published with the sample data.      *
000400* Record length is 27.                                           *
000500*****************************************************************
000600 01  DTAR020.                                                     DTAR0001
000700     03  DTAR020-KCODE-STORE-KEY.                                 DTAR0002
000800         05 DTAR020-KEYCODE-NO      PIC X(08).                    DTAR0003
000900         05 DTAR020-STORE-NO        PIC S9(03)   COMP-3.          DTAR0004
001000     03  DTAR020-DATE               PIC S9(07)   COMP-3.          DTAR0005
001100     03  DTAR020-DEPT-NO            PIC S9(03)   COMP-3.          DTAR0006
001200     03  DTAR020-QTY-SOLD           PIC S9(9)    COMP-3.          DTAR0007
001300     03  DTAR020-SALE-PRICE         PIC S9(9)V99 COMP-3.          DTAR0008
