* Split the customers by region: region A (position 1) into one file, every
* other region into a second; count the customers whose balance is 1000.00
* or more. The summary at the end of the listing shows each count.
READ customer.txt
IF P 1 = 'A'
THEN WRITE region-a.txt EOL LF      *> region A
ELSE WRITE others.txt EOL LF        *> the other regions
IF P 43 LEN 7 >= '0001000'
THEN PRINT                          *> balance 1000.00 or more
