      * The header record of the price file: type H.
       01  HEAD-REC.
           05  REC-TYPE        PIC X.
           05  LIST-DATE       PIC X(8).
