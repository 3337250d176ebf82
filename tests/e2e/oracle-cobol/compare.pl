# Compares the result fields of OUT.DAT (the tool's) with EXPECT.DAT
# (COBOL's), record by record, and prints one line per field that differs:
# record number, field name, operands, expected and actual bytes in hex.
use strict;
my $len = 460;
open(my $fl, '<', 'fields.txt') or die "fields.txt: $!";
my @fields = map { [split] } grep { /\S/ } <$fl>;
open(my $e, '<:raw', 'EXPECT.DAT') or die "EXPECT.DAT: $!";
open(my $o, '<:raw', 'OUT.DAT') or die "OUT.DAT: $!";
my ($n, $bad) = (0, 0);
while (1) {
  my $ge = read($e, my $x, $len);
  my $go = read($o, my $y, $len);
  last if !$ge && !$go;
  $n++;
  if ($ge != $len || $go != $len) { print "record $n: lengths $ge and $go\n"; $bad++; last; }
  if (substr($x, 0, 50) ne substr($y, 0, 50)) { print "record $n: operands changed\n"; $bad++; }
  for my $f (@fields) {
    my ($name, $pos, $l) = @$f;
    my ($a, $b) = (substr($x, $pos - 1, $l), substr($y, $pos - 1, $l));
    next if $a eq $b;
    $bad++;
    printf "record %d %s: operands %s expected %s got %s\n", $n, $name,
      unpack('H*', substr($x, 0, 50)), unpack('H*', $a), unpack('H*', $b) if $bad <= 40;
  }
}
print "$n records, $bad differences\n";
