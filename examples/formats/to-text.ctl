* Variable blocked records back to text lines, ended by LF alone as on Linux
* (text output ends lines with CR LF unless EOL says otherwise).
READ customer.vb RECFM VB
WRITE back.txt RECFM U EOL LF
