*> Record of the blocked variable-length test vector, in free form,
*> written for the tests from the field positions published with it.
01 WORK-RECORD.
   05 WORD        PIC X(3).
   05 NUMBER-1    PIC 999.99.
   05 NUMBER-2    PIC S999V99.
   05 NUMBER-3    PIC S9(8) COMP.
   05 NUMBER-4    PIC S999V99 COMP-3.
