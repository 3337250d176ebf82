#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace rsf {

FileHandle& FileHandle::operator=(FileHandle&& o) noexcept {
  if (this != &o) {
    reset();
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

int FileHandle::reset() {
  int rc = 0;
  if (fd_ >= 0) rc = ::close(fd_);
  fd_ = -1;
  return rc;
}

FileHandle openFile(const char* nativePath, OpenMode mode) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::Read: flags |= O_RDONLY; break;
    case OpenMode::ReadWrite: flags |= O_RDWR; break;
    case OpenMode::WriteReplace: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case OpenMode::WriteAppend: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
  }
  int fd;
  do {
    fd = ::open(nativePath, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return FileHandle(fd);
}

int64_t readFull(int fd, void* dst, size_t n) {
  char* p = static_cast<char*>(dst);
  size_t got = 0;
  while (got < n) {
    ssize_t r = ::read(fd, p + got, n - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return got > 0 ? int64_t(got) : -1;
    }
    if (r == 0) break;
    got += size_t(r);
  }
  return int64_t(got);
}

int64_t writeFull(int fd, const void* src, size_t n) {
  const char* p = static_cast<const char*>(src);
  size_t put = 0;
  while (put < n) {
    ssize_t r = ::write(fd, p + put, n - put);
    if (r < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (r == 0) break;
    put += size_t(r);
  }
  return int64_t(put);
}

int64_t seekTo(int fd, int64_t pos) { return int64_t(::lseek(fd, off_t(pos), SEEK_SET)); }

int64_t fileSize(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return -1;
  return int64_t(st.st_size);
}

size_t streamRead(std::FILE* s, void* dst, size_t n) { return std::fread(dst, 1, n, s); }

size_t streamReadLine(std::FILE* s, void* dst, size_t n) {
  unsigned char* p = static_cast<unsigned char*>(dst);
  size_t got = 0;
  while (got < n) {
    int c = getc_unlocked(s);
    if (c == EOF) break;
    p[got++] = static_cast<unsigned char>(c);
    if (c == '\n') break;
  }
  return got;
}

bool streamWrite(std::FILE* s, const void* src, size_t n) {
  size_t put = std::fwrite(src, 1, n, s);
  return std::fflush(s) == 0 && put == n;
}

}  // namespace rsf
