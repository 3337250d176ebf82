// File descriptors and buffered streams: the only place the record I/O
// library reaches the operating system. Owns the descriptor owner type and
// thin, retrying wrappers over open/read/write/lseek/fstat/close and over the
// C streams. Leaves names (the path form of the control language) to the
// caller: every path given here is already native. Failures return -1 (or an
// invalid owner) with errno set; the caller chooses the user's message.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace rsf {

// Move-only owner of one descriptor; closes it when it goes out of scope or
// is reset. A default owner holds none (-1).
//
// A file read or written from start to end can gather its transfers: reads
// are then served from a read-ahead of up to kGatherSize bytes and writes
// collect until that many are waiting, so that a record library working in
// small blocks costs one system call per kGatherSize bytes instead of one
// per block. The bytes and their order are the same either way; a failed
// write is seen when the gathered bytes are pushed (at the latest by
// flush(), which a close must call first).
class FileHandle {
 public:
  static constexpr size_t kGatherSize = 256 * 1024;

  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  FileHandle(FileHandle&& o) noexcept
      : fd_(o.fd_), buf_(o.buf_), pos_(o.pos_), len_(o.len_), output_(o.output_) {
    o.fd_ = -1;
    o.buf_ = nullptr;
    o.pos_ = o.len_ = 0;
  }
  FileHandle& operator=(FileHandle&& o) noexcept;
  ~FileHandle() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes the descriptor now. The result is that of close(), 0 when none.
  // Gathered output still waiting is written first; a caller that must
  // know whether it arrived calls flush() before.
  int reset();

  // Starts gathering reads (output false) or writes (output true) of a
  // regular file; anything else, and a file that is not gathered, is
  // served by the calls below straight from the descriptor.
  void gather(bool output);
  // As readFull and writeFull on the descriptor.
  int64_t read(void* dst, size_t n);
  int64_t write(const void* src, size_t n);
  // Writes the gathered output; false when not all of it could be written
  // (it is dropped then: a second flush cannot make it arrive).
  bool flush();
  // As seekTo: gathered output is written first, the read-ahead dropped.
  int64_t seek(int64_t pos);

 private:
  int fd_ = -1;
  unsigned char* buf_ = nullptr;  // the gathered bytes, when gathering
  size_t pos_ = 0;                // input: next unread byte; output: unused
  size_t len_ = 0;                // bytes held
  bool output_ = false;
};

enum class OpenMode : int {
  Read = 0,           // read-only
  ReadWrite = 1,      // read-write, the file must exist
  WriteReplace = 2,   // write-only, created if missing, truncated
  WriteAppend = 3,    // write-only, created if missing, every write at the end
};

// Opens a native path; permission bits rw for all (less the umask) when the
// file is created. An invalid owner on failure.
FileHandle openFile(const char* nativePath, OpenMode mode);

// Reads until n bytes came or the file ended; retries interrupted calls.
// The result is the byte count (0 at end of file), -1 on error.
int64_t readFull(int fd, void* dst, size_t n);
// Writes all n bytes, retrying short and interrupted writes. The result is
// the byte count actually written: less than n means failure.
int64_t writeFull(int fd, const void* src, size_t n);
// Moves the file offset to pos from the start; the result is the new offset
// or -1.
int64_t seekTo(int fd, int64_t pos);
// Size of an open file in bytes, -1 on failure.
int64_t fileSize(int fd);
// Whether that size tells what a read will find: true for regular files
// and directories; false for pipes, FIFOs, sockets and devices, whose size
// reads 0 (or what is waiting) whatever is still to come, and on failure.
bool fileHasSize(int fd);

// Whether a native path names an existing regular file (links followed).
bool isRegularFile(const char* nativePath);

// Buffered streams (standard streams, in-stream data).
// Block read of up to n bytes; the result is the count (0 at end or error).
size_t streamRead(std::FILE* s, void* dst, size_t n);
// Reads one line into dst, its line feed included when it fits; never more
// than n bytes and never a terminator. The result is the byte count; 0 at end
// of the stream. Bytes of any value (NUL included) are kept.
size_t streamReadLine(std::FILE* s, void* dst, size_t n);
// Writes n bytes and pushes them to the stream's file; true when all of them
// were written and flushed.
bool streamWrite(std::FILE* s, const void* src, size_t n);

}  // namespace rsf
