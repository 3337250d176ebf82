#!/usr/bin/env python3
# The benchmark's input files: python3 bench/gen_data.py <folder> <scale>.
# Deterministic: records come in chunks of 50,000 from one seeded stream,
# so a scale whose record count is a multiple of 50,000 gives the first
# records of every larger scale (text.txt and fixed.dat).
import hashlib, os, random, sys
out, scale = sys.argv[1], float(sys.argv[2])
ntext, nebc = int(5_000_000 * scale), int(6_250_000 * scale)
rng = random.Random(20261222)
pr = bytes(range(0x20, 0x7F))
base = bytes(pr[i % 95] for i in range(256))
no_a = bytes(c for c in pr if c != 0x41)
no_k = bytes(c for c in pr if c != 0x4B)
col1 = bytes(0x41 if i < 32 else no_a[i % len(no_a)] for i in range(256))
col50 = bytes(0x4B if i < 16 else no_k[i % len(no_k)] for i in range(256))
col51 = bytes(0x34 if i < 16 else base[i] for i in range(256))
col52 = bytes(0x32 if i < 16 else base[(i * 7) % 256] for i in range(256))
chunk = 50_000
with open(os.path.join(out, 'text.txt'), 'wb') as t, open(os.path.join(out, 'fixed.dat'), 'wb') as f:
    left = ntext
    while left:
        n = min(chunk, left); left -= n
        b = bytearray(rng.randbytes(n * 100).translate(base))
        b[0::100] = rng.randbytes(n).translate(col1)
        k = rng.randbytes(n)
        b[49::100] = k.translate(col50); b[50::100] = k.translate(col51); b[51::100] = k.translate(col52)
        f.write(b)
        line = bytearray(n * 101)
        for j in range(100):
            line[j::101] = b[j::100]
        line[100::101] = b'\n' * n
        t.write(line)
ebc = bytes(bytes([base[i]]).decode('latin-1').encode('cp037')[0] for i in range(256))
per_block = (2048 - 4) // 84
vb = hashlib.sha256()
with open(os.path.join(out, 'ebcdic.dat'), 'wb') as e, open(os.path.join(out, 'var.dat'), 'wb') as v:
    left, pending = nebc, bytearray()
    while left:
        n = min(chunk, left); left -= n
        d = rng.randbytes(n * 80).translate(ebc)
        e.write(d)
        r = bytearray(n * 84)
        r[1::84] = b'\x54' * n
        for j in range(80):
            r[j + 4::84] = d[j::80]
        v.write(r)
        pending += r
        while len(pending) >= per_block * 84 or (left == 0 and pending):
            k = min(per_block, len(pending) // 84)
            blen = 4 + k * 84
            vb.update(bytes([blen >> 8, blen & 255, 0, 0]))
            vb.update(pending[:k * 84])
            del pending[:k * 84]
with open(os.path.join(out, 'vb.sha256'), 'w') as s:
    s.write(vb.hexdigest() + '\n')
