* For each order, look its customer up by customer number. The customer
* file is read by key: the key is the 5 bytes from position 2 of its records
* (KEYPOS, KEYLEN), which ascend through the file; the key looked for is the
* order's number, positions 1 to 5 of the order record just read. A number
* with no customer gives the record "--- KEY/REC NOT FOUND ---".
READ orders.txt
READ customer.txt KEYPOS 2 KEYLEN 5 KEY P 1 LEN 5
WRITE found.txt EOL LF
