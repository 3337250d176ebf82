READ in.dat
