#!/usr/bin/env bash
# Writes ORDERS.DAT, the six orders of the example, laid out as orders.cpy
# says: id, date, customer (ASCII), status, quantity (2-byte binary),
# amount (5-byte packed, two decimals), two blanks.
set -eu
order() {  # id yyyymmdd customer status qty-hex amount-hex
  printf '%-6s%-8s%-16s%s' "$1" "$2" "$3" "$4"
  printf "$5$6"
  printf '  '
}
{
  order A10001 20261201 'SMITH, JOHN'    O '\x00\x02' '\x00\x00\x02\x50\x0c'  #     25.00
  order A10002 20261203 'JONES, MARY'    O '\x00\x0c' '\x00\x01\x47\x99\x0c'  #  1,479.90
  order A10003 20261207 'BROWN, FRED'    R '\x00\x01' '\x00\x00\x01\x25\x0d'  #    -12.50
  order A10004 20261211 'MILLER, ANNE'   O '\x00\x14' '\x00\x00\x88\x00\x0c'  #    880.00
  order A10005 20251230 'DAVIS, PAUL'    O '\x00\x0f' '\x00\x00\x45\x00\x0c'  #    450.00
  order A10006 20261219 'WILSON, KATE'   R '\x00\x02' '\x00\x00\x03\x99\x8d'  #    -39.98
} > "${1:-ORDERS.DAT}"
