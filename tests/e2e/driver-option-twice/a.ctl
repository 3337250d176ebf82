READ in.dat
PRINT
