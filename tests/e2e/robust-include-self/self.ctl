INCLUDE self.ctl
