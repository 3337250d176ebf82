/*
 * Carries out block reads and writes on descriptors, retrying calls that a signal interrupts, with
 * optional gathering into one heap buffer. A FileHandle starts ungathered and passes transfers to
 * readFull and writeFull; after gather has set up the buffer, read and write go through it in the
 * one direction chosen. The descriptor's offset can then differ from the caller's position, which
 * is why seek and reset deal with the buffer before touching the descriptor. The stream helpers at
 * the end work on C streams and share none of this state.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace rsf {

FileHandle& FileHandle::operator=(FileHandle&& o) noexcept {
  if (this != &o) {
    reset();
    fd_ = o.fd_;
    buf_ = o.buf_;
    pos_ = o.pos_;
    len_ = o.len_;
    output_ = o.output_;
    // The source must give up both descriptor and buffer, or its destructor would close and free
    // what this object now owns.
    o.fd_ = -1;
    o.buf_ = nullptr;
    o.pos_ = o.len_ = 0;
  }
  return *this;
}

int FileHandle::reset() {
  if (buf_ != nullptr) {
    // Waiting output has to go out while the descriptor is still open.
    if (output_) flush();
    std::free(buf_);
    buf_ = nullptr;
    pos_ = len_ = 0;
  }
  int rc = 0;
  if (fd_ >= 0) rc = ::close(fd_);
  fd_ = -1;
  return rc;
}

void FileHandle::gather(bool output) {
  // Devices, pipes and terminals are served as asked: their readers and
  // writers may depend on when each block goes, and a device that refuses
  // a write says so at the block that failed.
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (buf_ == nullptr) buf_ = static_cast<unsigned char*>(std::malloc(kGatherSize));
  // Without the room the file is simply served block by block.
  pos_ = len_ = 0;
  output_ = output;
}

int64_t FileHandle::read(void* dst, size_t n) {
  if (buf_ == nullptr || output_) return readFull(fd_, dst, n);
  unsigned char* p = static_cast<unsigned char*>(dst);
  size_t got = 0;
  while (got < n) {
    if (pos_ == len_) {
      // A request at least as large as the read-ahead goes straight to the
      // caller's area; otherwise fill the read-ahead, but wait only for the
      // bytes asked for, as a plain read would.
      if (n - got >= kGatherSize) {
        int64_t r = readFull(fd_, p + got, n - got);
        // Bytes already copied are reported ahead of the error; -1 means that none arrived.
        if (r < 0) return got > 0 ? int64_t(got) : -1;
        return int64_t(got) + r;
      }
      pos_ = len_ = 0;
      // With 100 bytes left and 250 asked for, the first round copies 100 and this loop then reads
      // until at least 150 are held, asking for as much as the buffer has room for.
      while (len_ < n - got) {
        ssize_t r = ::read(fd_, buf_ + len_, kGatherSize - len_);
        if (r < 0) {
          if (errno == EINTR) continue;
          if (len_ == 0) return got > 0 ? int64_t(got) : -1;
          break;
        }
        if (r == 0) break;
        len_ += size_t(r);
      }
      if (len_ == 0) break;  // end of file
    }
    size_t k = len_ - pos_ < n - got ? len_ - pos_ : n - got;
    std::memcpy(p + got, buf_ + pos_, k);
    pos_ += k;
    got += k;
  }
  return int64_t(got);
}

int64_t FileHandle::write(const void* src, size_t n) {
  if (buf_ == nullptr || !output_) return writeFull(fd_, src, n);
  if (len_ + n > kGatherSize) {
    // With 262,000 bytes waiting, 200 more would pass 262,144, so the buffer goes out first and
    // the new bytes start an empty one. Flushing first also keeps a large direct write behind the
    // earlier bytes.
    if (!flush()) return 0;
    if (n >= kGatherSize) return writeFull(fd_, src, n);
  }
  std::memcpy(buf_ + len_, src, n);
  len_ += n;
  return int64_t(n);
}

bool FileHandle::flush() {
  if (buf_ == nullptr || !output_ || len_ == 0) return true;
  size_t n = len_;
  // Emptied before the write, so a failed flush leaves nothing that a later one could send twice.
  len_ = 0;
  return writeFull(fd_, buf_, n) == int64_t(n);
}

int64_t FileHandle::seek(int64_t pos) {
  if (buf_ != nullptr) {
    if (output_ && !flush()) return -1;
    // The read-ahead belongs to the old offset and would be served as wrong data.
    pos_ = len_ = 0;
  }
  return seekTo(fd_, pos);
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

bool isRegularFile(const char* nativePath) {
  struct stat st;
  return ::stat(nativePath, &st) == 0 && S_ISREG(st.st_mode);
}

bool fileHasSize(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
}

size_t streamRead(std::FILE* s, void* dst, size_t n) { return std::fread(dst, 1, n, s); }

size_t streamReadLine(std::FILE* s, void* dst, size_t n) {
  unsigned char* p = static_cast<unsigned char*>(dst);
  size_t got = 0;
  while (got < n) {
    // getc_unlocked skips the stream lock, so no other thread may use the stream meanwhile.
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
