* The first three records as hexadecimal dumps, with the characters beside
* them, and the first record again in the two-line hex form (zone digits
* above numeric digits, one column per byte).
READ customer.txt
PRINT TYPE D STOPAFT 3
PRINT TYPE H STOPAFT 1
