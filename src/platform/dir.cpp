/*
 * Wraps a POSIX directory stream in an owner whose handle can be moved but not shared, and answers
 * two questions about volumes. openDirectory fills the owner, next walks the entries, and status
 * looks a name up relative to the open directory, so no full path has to be built.
 */
#include "platform/dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace rsf {

DirStream& DirStream::operator=(DirStream&& o) noexcept {
  if (this != &o) {
    // The stream held so far is closed before the pointer is replaced, or it would leak.
    reset();
    d_ = o.d_;
    o.d_ = nullptr;
  }
  return *this;
}

void DirStream::reset() {
  if (d_ != nullptr) ::closedir(static_cast<DIR*>(d_));
  d_ = nullptr;
}

bool DirStream::next(const char** name, EntryType* type) {
  if (d_ == nullptr) return false;
  // readdir returns null both at the end and on error; a cleared errno lets the caller tell them
  // apart.
  errno = 0;
  const struct dirent* e = ::readdir(static_cast<DIR*>(d_));
  if (e == nullptr) return false;
  *name = e->d_name;
  switch (e->d_type) {
    case DT_REG:
      *type = EntryType::Regular;
      break;
    case DT_DIR:
      *type = EntryType::Directory;
      break;
    case DT_LNK:
      *type = EntryType::Link;
      break;
    case DT_UNKNOWN:
      *type = EntryType::Unknown;
      break;
    default:
      *type = EntryType::Other;
      break;
  }
  return true;
}

bool DirStream::status(const char* name, Status* out, bool follow) const {
  if (d_ == nullptr) return false;
  struct stat st;
  if (::fstatat(::dirfd(static_cast<DIR*>(d_)), name, &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
    return false;
  out->link = S_ISLNK(st.st_mode);
  out->directory = S_ISDIR(st.st_mode);
  out->regular = S_ISREG(st.st_mode);
  out->readOnly = (st.st_mode & 0222) == 0;
  out->size = int64_t(st.st_size);
  out->mtime = int64_t(st.st_mtime);
  return true;
}

DirStream openDirectory(const char* nativePath) {
  DirStream s;
  s.d_ = ::opendir(nativePath);
  return s;
}

bool volumeAnswers(const char* nativePath) {
  struct statvfs v;
  return ::statvfs(nativePath, &v) == 0;
}

const char* volumeLabel(char d) {
  char var[] = "RSF_LABEL_X";
  // Index 10 is the X: drive 'd' looks up RSF_LABEL_D.
  var[10] = char(std::toupper(static_cast<unsigned char>(d)));
  const char* label = std::getenv(var);
  return (label != nullptr && label[0] != '\0') ? label : nullptr;
}

}  // namespace rsf
