# Walks a blocked variable file given as one decimal byte per line. Checks
# every block descriptor against the record descriptors it holds and the
# block size limit, and that a block ends only where the next record would
# not fit. Prints the findings; writes the records (their descriptors
# kept, block descriptors dropped) as hex to the file named by "records".
{ b[n++] = $1 + 0 }
END {
  pos = 0; blocks = 0; recs = 0; bad = 0; big = 0; early = 0; maxb = 0; prev = 0
  while (pos < n) {
    bdw = b[pos] * 256 + b[pos + 1]
    if (b[pos + 2] != 0 || b[pos + 3] != 0 || bdw < 8) { bad++; break }
    if (bdw > limit) big++
    if (bdw > maxb) maxb = bdw
    sum = 4; q = pos + 4; first = 0
    while (q < pos + bdw && q < n) {
      rdw = b[q] * 256 + b[q + 1]
      if (rdw < 4 || b[q + 2] != 0 || b[q + 3] != 0) { bad++; break }
      if (!first) first = rdw
      for (i = q; i < q + rdw; i++) printf "%02x", b[i] > records
      sum += rdw; q += rdw; recs++
    }
    if (sum != bdw) bad++
    if (blocks > 0 && prev + first <= limit) early++
    prev = bdw; pos += bdw; blocks++
  }
  print "records " recs
  print "blocks whose BDW is not 4 + their RDWs: " bad
  print "blocks over " limit ": " big
  print "blocks ended while the next record fitted: " early
  print "blocks end at end of file: " (pos == n ? "yes" : "no")
  print maxb > "maxblk"
}
