      * An item record of the price file: type I.
       01  ITEM-REC.
           05  REC-TYPE        PIC X.
           05  ITEM-CODE       PIC X(4).
           05  ITEM-PRICE      PIC S9(5)V99 COMP-3.
