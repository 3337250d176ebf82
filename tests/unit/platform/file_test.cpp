// Gathered transfers: the bytes of a file read or written in small blocks
// through the gathering handle are exactly those of plain transfers, across
// the read-ahead's boundary, around seeks, and up to the end of the file.
#include "platform/file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace rsf;
namespace fs = std::filesystem;

namespace {

std::string scratch(const char* name) {
  fs::path p = fs::temp_directory_path() / ("rsf_file_test_" + std::to_string(::getpid()) + name);
  return p.string();
}

std::vector<unsigned char> pattern(size_t n) {
  std::vector<unsigned char> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>((i * 131 + i / 977) & 0xFF);
  return v;
}

}  // namespace

TEST(GatheredFile, WritesAndReadsInSmallAndLargePieces) {
  const size_t total = 3 * FileHandle::kGatherSize + 12345;
  const std::vector<unsigned char> data = pattern(total);
  const std::string path = scratch("rw");
  // Piece sizes cross the gather size in every way: small, odd, exactly
  // the gather size and larger than it.
  const size_t pieces[] = {2048, 1, 777, FileHandle::kGatherSize, 5000, FileHandle::kGatherSize + 3};
  {
    FileHandle h = openFile(path.c_str(), OpenMode::WriteReplace);
    ASSERT_TRUE(h.valid());
    h.gather(true);
    size_t at = 0;
    for (int k = 0; at < total; ++k) {
      size_t n = std::min(pieces[k % 6], total - at);
      ASSERT_EQ(int64_t(n), h.write(data.data() + at, n));
      at += n;
    }
    ASSERT_TRUE(h.flush());
    EXPECT_EQ(int64_t(total), fileSize(h.get()));
  }
  FileHandle h = openFile(path.c_str(), OpenMode::Read);
  ASSERT_TRUE(h.valid());
  h.gather(false);
  std::vector<unsigned char> back(total + 100);
  size_t at = 0;
  for (int k = 0;; ++k) {
    int64_t r = h.read(back.data() + at, pieces[(k + 1) % 6]);
    ASSERT_GE(r, 0);
    at += size_t(r);
    if (r == 0) break;
  }
  ASSERT_EQ(total, at);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));

  // A seek drops the read-ahead: the next read starts where asked.
  const int64_t where = int64_t(FileHandle::kGatherSize) - 10;
  ASSERT_EQ(where, h.seek(where));
  unsigned char two[20];
  ASSERT_EQ(20, h.read(two, sizeof two));
  EXPECT_EQ(0, std::memcmp(two, data.data() + where, sizeof two));
  ASSERT_EQ(5, h.seek(5));
  ASSERT_EQ(20, h.read(two, sizeof two));
  EXPECT_EQ(0, std::memcmp(two, data.data() + 5, sizeof two));
  h.reset();
  fs::remove(path);
}

TEST(GatheredFile, GatheredOutputArrivesBeforeASeekAndAtClose) {
  const std::string path = scratch("seek");
  {
    FileHandle h = openFile(path.c_str(), OpenMode::WriteReplace);
    ASSERT_TRUE(h.valid());
    h.gather(true);
    ASSERT_EQ(6, h.write("abcdef", 6));
    EXPECT_EQ(0, fileSize(h.get()));  // still gathered
    ASSERT_EQ(2, h.seek(2));          // pushes the gathered bytes first
    EXPECT_EQ(6, fileSize(h.get()));
    ASSERT_EQ(2, h.write("XY", 2));
  }  // the owner writes what is left when it goes
  FileHandle r = openFile(path.c_str(), OpenMode::Read);
  char text[8] = {};
  ASSERT_EQ(6, readFull(r.get(), text, sizeof text));
  EXPECT_STREQ("abXYef", text);
  r.reset();
  fs::remove(path);
}

TEST(GatheredFile, DevicesAreNotGathered) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  FileHandle h = openFile("/dev/full", OpenMode::WriteAppend);
  ASSERT_TRUE(h.valid());
  h.gather(true);
  // The device refuses the block at once, not at a later flush.
  EXPECT_LT(h.write("abc", 3), 3);
}
