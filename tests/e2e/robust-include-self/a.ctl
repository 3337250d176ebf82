INCLUDE b.ctl
