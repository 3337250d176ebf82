READ CARD
PRINT
/*
line1
line2
