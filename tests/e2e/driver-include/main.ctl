INC inner.ctl!PRINT
