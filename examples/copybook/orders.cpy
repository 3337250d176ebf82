      *****************************************************************
      * Orders of a small shop: one fixed record of 40 bytes per order.
      * Text in ASCII; the quantity is binary, the amount packed.
      *****************************************************************
       01  ORDER-RECORD.
           05  ORDER-ID            PIC X(6).
           05  ORDER-DATE.
               10  ORDER-YEAR      PIC 9(4).
               10  ORDER-MONTH     PIC 9(2).
               10  ORDER-DAY       PIC 9(2).
           05  CUSTOMER-NAME       PIC X(16).
           05  ORDER-STATUS        PIC X.
               88  ORDER-OPEN      VALUE 'O'.
               88  ORDER-REFUNDED  VALUE 'R'.
           05  ORDER-QTY           PIC S9(4)    COMP.
           05  ORDER-AMOUNT        PIC S9(7)V99 COMP-3.
           05  FILLER              PIC X(2)     VALUE SPACES.
