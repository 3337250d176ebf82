READ \
in.dat
./ PRINT
