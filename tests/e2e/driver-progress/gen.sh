# Thirty pairs of 1023-character lines, one pair every tenth of a second:
# a run of about three seconds whatever the machine's speed.
for i in $(seq 30); do
  printf '%01023d\n%01023d\n' "$i" "$i"
  sleep 0.1
done
