/*
 * Paces itself by the clock and formats a status line from the primary input's counters.
 * progressStart must run first, because it sets the time base and the on/off state that every tick
 * relies on. Each tick re-arms the shared countdown before deciding whether to draw, and
 * progressEnd parks it at INT32_MAX.
 */
#include "engine/progress.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compiler/filedef.h"
#include "core/progress.h"
#include "fio/ffc.h"
#include "platform/console.h"

namespace rsf {

int32_t progressCountdown = INT32_MAX;

namespace {

constexpr int64_t kQuietMillis = 2000;  // a run shorter than this shows nothing
constexpr int64_t kRedrawMillis = 250;
constexpr int32_t kMaxEvery = 1 << 20;

bool enabled = false;
int32_t every = 1;  // passes between clock reads
int64_t startMs = 0, lastCheckMs = 0, lastDrawMs = 0;

// 1234567 as "1,234,567".
void withCommas(char* out, std::size_t size, long long v) {
  char digits[32];
  int n = std::snprintf(digits, sizeof digits, "%lld", v);
  std::size_t o = 0;
  for (int i = 0; i < n && o + 1 < size; ++i) {
    // A comma goes in when the digits left are a multiple of three: with 1234567, at i = 1 (6
    // left) and i = 4 (3 left).
    if (i > 0 && (n - i) % 3 == 0 && o + 2 < size) out[o++] = ',';
    out[o++] = digits[i];
  }
  out[o] = '\0';
}

// A byte count in the unit that keeps it short: "812.0 KB", "95.3 MB".
void bytesText(char* out, std::size_t size, double bytes) {
  static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
  double v = bytes / 1024.0;
  int u = 0;
  // Stops at TB, the last entry of kUnits, so larger values just grow in digits.
  while (v >= 1024.0 && u < 3) {
    v /= 1024.0;
    ++u;
  }
  std::snprintf(out, size, "%.1f %s", v, kUnits[u]);
}

void draw(int64_t now) {
  const ffc* f = fileDefs.primaryInput;
  if (f == nullptr) return;
  int64_t done = f->filepos - f->bufrem;
  if (done < 0) done = 0;
  // Never zero here, since progressTick draws only after kQuietMillis; the rate divides by it.
  double secs = double(now - startMs) / 1000.0;
  char recs[32], read[24], total[24], rate[24];
  withCommas(recs, sizeof recs, f->reccount);
  bytesText(read, sizeof read, double(done));
  bytesText(rate, sizeof rate, double(done) / secs);
  char line[128];
  int n;
  if (f->filesize > 0) {
    bytesText(total, sizeof total, double(f->filesize));
    n = std::snprintf(line, sizeof line, "rsf208: %s records, %s of %s (%d%%), %s/s", recs, read,
                      total, int(double(done) * 100.0 / double(f->filesize)), rate);
  } else {
    n = std::snprintf(line, sizeof line, "rsf208: %s records, %s, %s/s", recs, read, rate);
  }
  // snprintf returns the untruncated length, so it is capped at the 127 characters the buffer can
  // hold.
  if (n > 0) progressDraw(line, std::size_t(n) < sizeof line ? std::size_t(n) : sizeof line - 1);
}

}  // namespace

void progressStart() {
  const char* v = std::getenv("RSF_PROGRESS");
  enabled = stderrIsConsole() && !(v != nullptr && std::strcmp(v, "0") == 0);
  every = 1;
  progressCountdown = enabled ? 1 : INT32_MAX;
  startMs = lastCheckMs = lastDrawMs = enabled ? monotonicMillis() : 0;
}

void progressTick() {
  if (!enabled) {
    progressCountdown = INT32_MAX;
    return;
  }
  int64_t now = monotonicMillis();
  int64_t since = now - lastCheckMs;
  lastCheckMs = now;
  // A 4 ms gap doubles 8 passes to 16, an 80 ms gap halves them to 4, and 10 to 50 ms changes
  // nothing.
  if (since < 10 && every < kMaxEvery) {
    every *= 2;
  } else if (since > 50 && every > 1) {
    every /= 2;
  }
  progressCountdown = every;
  if (now - startMs < kQuietMillis || now - lastDrawMs < kRedrawMillis) return;
  lastDrawMs = now;
  draw(now);
}

void progressEnd() {
  progressClear();
  enabled = false;
  progressCountdown = INT32_MAX;
}

}  // namespace rsf
