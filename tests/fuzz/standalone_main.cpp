// A plain random-input driver for the fuzz targets where libFuzzer is not
// available. Arguments: "-max_total_time=N" (seconds, default 10), "-seed=N",
// "-artifact_prefix=P", then files or folders of seed inputs. Each seed is
// run once as it is, then until the time is up the driver runs mutations of
// the seeds (byte flips, inserts, deletes, splices) and purely random
// inputs. A crash or sanitizer report ends the process, which is what the
// caller checks for; the input that caused it is written to P + "crash"
// first, so that it can be run again as the only seed.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Present when the sanitizers are linked in: called before a report ends
// the process.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

// The input being run and where a crash keeps it; the handlers below only
// make async-signal-safe calls.
const uint8_t* currentData = nullptr;
size_t currentSize = 0;
std::string crashPath;

void saveCurrent() {
  static volatile sig_atomic_t saved = 0;
  if (saved || crashPath.empty()) return;
  saved = 1;
  int fd = ::open(crashPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  size_t done = 0;
  while (done < currentSize) {
    ssize_t n = ::write(fd, currentData + done, currentSize - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  ::close(fd);
  static const char note[] = "standalone fuzz: crash input saved\n";
  ssize_t ignored = ::write(2, note, sizeof note - 1);
  (void)ignored;
}

void onSignal(int sig) {
  saveCurrent();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void runOne(const uint8_t* data, size_t size) {
  currentData = data;
  currentSize = size;
  LLVMFuzzerTestOneInput(data, size);
}

std::vector<unsigned char> readFile(const std::string& path) {
  std::vector<unsigned char> bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  unsigned char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  return bytes;
}

void addSeeds(const std::string& path, std::vector<std::vector<unsigned char>>& seeds) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    DIR* d = opendir(path.c_str());
    if (d == nullptr) return;
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      addSeeds(path + "/" + e->d_name, seeds);
    }
    closedir(d);
  } else {
    seeds.push_back(readFile(path));
  }
}

}  // namespace

int main(int argc, char** argv) {
  long seconds = 10;
  unsigned long seed = 1;
  std::vector<std::vector<unsigned char>> seeds;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "-max_total_time=", 16) == 0) {
      seconds = std::atol(argv[i] + 16);
    } else if (std::strncmp(argv[i], "-artifact_prefix=", 17) == 0) {
      crashPath = std::string(argv[i] + 17) + "crash";
    } else if (std::strncmp(argv[i], "-seed=", 6) == 0) {
      seed = std::strtoul(argv[i] + 6, nullptr, 10);
    } else if (argv[i][0] != '-') {
      addSeeds(argv[i], seeds);
    }
  }
  if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(saveCurrent);
  for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, onSignal);
  for (const auto& s : seeds) runOne(s.data(), s.size());
  if (seeds.empty()) seeds.emplace_back();

  std::mt19937_64 rng(seed);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  unsigned long runs = 0;
  std::vector<unsigned char> in;
  while (std::chrono::steady_clock::now() < until) {
    for (int batch = 0; batch < 64; ++batch, ++runs) {
      in = seeds[rng() % seeds.size()];
      int edits = 1 + int(rng() % 8);
      for (int e = 0; e < edits; ++e) {
        switch (rng() % 5) {
          case 0:
            if (!in.empty()) in[rng() % in.size()] = static_cast<unsigned char>(rng());
            break;
          case 1:
            in.insert(in.begin() + (in.empty() ? 0 : long(rng() % in.size())),
                      static_cast<unsigned char>(rng()));
            break;
          case 2:
            if (!in.empty()) in.erase(in.begin() + long(rng() % in.size()));
            break;
          case 3: {
            const auto& other = seeds[rng() % seeds.size()];
            if (!other.empty()) {
              size_t from = rng() % other.size();
              size_t len = 1 + rng() % (other.size() - from);
              in.insert(in.begin() + (in.empty() ? 0 : long(rng() % in.size())),
                        other.begin() + long(from), other.begin() + long(from + len));
            }
            break;
          }
          default: {
            size_t n = rng() % 600;
            in.resize(n);
            for (auto& b : in) b = static_cast<unsigned char>(rng());
          }
        }
      }
      if (in.size() > 65536) in.resize(65536);
      runOne(in.data(), in.size());
    }
  }
  // On standard error: several targets send standard output to /dev/null.
  std::fprintf(stderr, "standalone fuzz: %lu runs in %ld s\n", runs, seconds);
  return 0;
}
