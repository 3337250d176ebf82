* The orders job: symbols from the copybook instead of byte positions.
* orders.equ is written by:  rsfcopy orders.cpy > orders.equ
INCLUDE orders.equ
READ ORDERS.DAT RECFM F LRECL 40
IF ORDER_AMOUNT.T < 0                      *> refunds: a negative amount
THEN WRITE REFUNDS.DAT RECFM F LRECL 40
THEN PRINT P CUSTOMER_NAME                 *> who was refunded
IF ORDER_QTY.T GE 10                       *> large orders of 2026
AND P ORDER_YEAR = '2026'
THEN PRINT P ORDER_ID                      *> which order
THEN PRINT P ORDER_AMOUNT TYPE H           *> its packed amount in hex
