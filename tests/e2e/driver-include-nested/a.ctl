READ in.dat
INC b.ctl
