// Directory streams and the facts a directory listing shows about an entry,
// and the two volume questions a drive must answer (is it there, what is its
// label). Owns the move-only stream owner and the mapping of this file
// system's entry types and permission bits onto the attributes the listing
// knows. Leaves path forms to the caller: every path given here is native.
// Failures return false or an invalid owner with errno set.
#pragma once
#include <cstddef>
#include <cstdint>

namespace rsf {

// What kind of entry a name is, as far as the directory stream can tell
// without asking for its status.
enum class EntryType : int { Unknown = 0, Regular = 1, Directory = 2, Link = 3, Other = 4 };

// Move-only owner of an open directory stream; closes it when it goes out
// of scope or is reset.
class DirStream {
 public:
  DirStream() = default;
  DirStream(const DirStream&) = delete;
  DirStream& operator=(const DirStream&) = delete;
  DirStream(DirStream&& o) noexcept : d_(o.d_) { o.d_ = nullptr; }
  DirStream& operator=(DirStream&& o) noexcept;
  ~DirStream() { reset(); }

  bool valid() const { return d_ != nullptr; }
  void reset();

  // Next entry of the stream, "." and ".." included. name points into the
  // stream and stays valid until the next call or reset. False at the end
  // of the stream (or on a read error, which ends it as well).
  bool next(const char** name, EntryType* type);

  // Status of the entry called name in this stream's directory; with follow
  // that of what a symbolic link names. False when it cannot be had (a
  // dangling link, a race).
  struct Status {
    bool link = false;       // the entry itself is a symbolic link (follow false)
    bool directory = false;
    bool regular = false;
    bool readOnly = false;   // no write permission for anyone (mode & 0222 == 0)
    int64_t size = 0;
    int64_t mtime = 0;       // seconds since the epoch
  };
  bool status(const char* name, Status* out, bool follow) const;

 private:
  friend DirStream openDirectory(const char* nativePath);
  void* d_ = nullptr;  // DIR*
};

// Opens a directory stream on a native path; invalid owner on failure.
DirStream openDirectory(const char* nativePath);

// Whether the file system holding nativePath answers the free-space query.
bool volumeAnswers(const char* nativePath);

// The volume label of drive letter d as the environment gives it
// (RSF_LABEL_<d>), or null when the volume has none.
const char* volumeLabel(char d);

}  // namespace rsf
