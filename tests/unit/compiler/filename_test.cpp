// File names: the split into path, 8-character name and extension, the base
// directory with DEFDIR, the special names, matching (error 158), the DSN
// forms and the run-time rebuild of a DSN name.
#include "compiler/filename.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fio/ffc.h"
#include "model/fieldref.h"
#include "platform/paths.h"
#include "stmt_helpers.h"

namespace {

using namespace rsf;
using stmttest::compileText;
using stmttest::cwdBase;

// Tests file names at three levels: the splitting and path functions called directly, whole
// statements compiled into file entries, and the rebuild of a name from field contents at run
// time. SetUp resets the compiler and records the current directory in base, because expected
// paths depend on where the tests run; tables write "~" for it and the loops substitute it.
// Compiled results are read from the file chain, where a statement naming a known file must find
// the existing entry and not add one.
class FileNames : public ::testing::Test {
 protected:
  void SetUp() override {
    stmttest::freshCompiler();
    // The environment belongs to the process and is not part of the compiler state, so it is
    // cleared separately. Several rows depend on drive D having no mapping.
    unsetenv("RSF_DRIVE_D");
    unsetenv("RSF_CURDIR_D");
    base = cwdBase();
  }
  // Installs a default directory for the names that follow. The options hold only a pointer, so
  // the text is copied to a static buffer that outlives the call; one caller passes the text of a
  // temporary string. Each call overwrites the previous directory, and the text must fit in 300
  // bytes with its terminator.
  void setDefDir(const char* d) {
    static char buf[300];
    std::strcpy(buf, d);
    runOptions.defDir = buf;
    runOptions.defDirLen = int32_t(std::strlen(d));
  }
  std::string base;
};

TEST_F(FileNames, SplitIntoPathNameAndExtension) {
  struct Case {
    const char* text;
    bool quoted, runTime;
    std::string path;  // "~" stands for the base directory
    const char* name;
    const char* ext;
    bool plain;
  };
  // The name keeps the last 8 characters and the excess moves to the end of the path. LONGFILENAME
  // has 12, so LONG goes to the path and FILENAME stays. In DATA.HTML the four letters are no
  // extension, so all 9 characters count as the name and D moves. PROFILE.EXEC.ABC has no mode
  // letter: ABC is the extension and the 12 characters before it split into PROF and ILE.EXEC.
  const Case cases[] = {
      {"IN.DAT", false, false, "~", "IN", "DAT", false},
      {"INFILE", false, false, "~", "INFILE", "", true},
      // The 8-character rule: path + name still spell the name as written.
      {"LONGFILENAME.TXT", false, false, "~LONG", "FILENAME", "TXT", false},
      {"DATA.HTML", false, false, "~D", "ATA.HTML", "", true},
      // File-type form: name, type and mode letter.
      {"PROFILE.EXEC.A", false, false, "A:", "PROFILE", "EXEC", false},
      {"PROFILE.EXEC.C", false, false, "~", "PROFILE", "EXEC", false},
      {"PROFILE.EXEC.*", false, false, "~", "PROFILE", "EXEC", false},
      {"PROFILE.EXEC.A1", false, false, "A:", "PROFILE", "EXEC", false},
      {"PROFILE.EXEC.ABC", false, false, "~PROF", "ILE.EXEC", "ABC", false},
      {"C:\\DATA\\X.Y", false, false, "C:\\DATA\\", "X", "Y", false},
      {"c:/data/x.y", false, false, "C:\\data\\", "x", "y", false},
      {"\\DATA\\X", false, false, "C:\\DATA\\", "X", "", false},
      {"SUB\\X.DAT", false, false, "~SUB\\", "X", "DAT", false},
      {"\\\\SRV\\SHR\\F.TXT", false, false, "\\\\SRV\\SHR\\", "F", "TXT", false},
      {"C:X.DAT", false, false, "~", "X", "DAT", false},
      {"D:X.DAT", false, false, "D:", "X", "DAT", false},  // no drive D mapped
      // Quoted and run-time names: one part a name, two parts name and type.
      {"MY FILE", true, false, "~", "MY", "FILE", false},
      {"ABC", true, false, "~", "ABC", "", true},
      {"OUT.DATA", false, true, "~", "OUT", "DATA", false},
      {"OUT.DATA", false, false, "~", "OUT.DATA", "", true},  // 4 letters: no extension
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    NameParts p;
    ASSERT_EQ(0, splitFileName(c.text, int(std::strlen(c.text)), c.quoted, c.runTime, &p));
    std::string want = c.path;
    // Only a leading "~" is replaced; the rest of the expected path, such as LONG or SUB\, is
    // appended to the base directory.
    if (!want.empty() && want[0] == '~') want = base + want.substr(1);
    EXPECT_EQ(want, p.path);
    EXPECT_STREQ(c.name, p.name);
    EXPECT_STREQ(c.ext, p.ext);
    // In this table plain is true just where neither a directory nor an extension was split off.
    // \DATA\X has no extension either, but its written path makes it false.
    EXPECT_EQ(c.plain, p.plain);
  }
}

TEST_F(FileNames, UnusableNamesAreError30) {
  const std::string tooLong(256, 'A');
  // In order: a directory with no name after it, a drive with no name, a lone dot, and 256
  // characters.
  const char* cases[] = {"C:\\DATA\\", "X:", ".", tooLong.c_str()};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    NameParts p;
    EXPECT_EQ(30, splitFileName(text, int(std::strlen(text)), false, false, &p));
  }
  NameParts p;  // a run-time type longer than the record holds
  EXPECT_EQ(30, splitFileName("A.ABCDEFGHI", 11, false, true, &p));
}

TEST_F(FileNames, MappedDriveUsesItsCurrentDirectory) {
  // Maps drive D to a native directory and gives the drive its own current directory, which
  // applies to names without a backslash after the colon.
  setenv("RSF_DRIVE_D", "/tmp", 1);
  setenv("RSF_CURDIR_D", "\\work", 1);
  NameParts p;
  ASSERT_EQ(0, splitFileName("D:X.DAT", 7, false, false, &p));
  // The split keeps the drive form and only inserts the current directory; the mapping to /tmp
  // happens later, in nativePath.
  EXPECT_STREQ("D:\\work\\", p.path);
  char native[512];
  ASSERT_GT(nativePath("D:\\work\\X.DAT", native, sizeof native), 0);
  EXPECT_STREQ("/tmp/work/X.DAT", native);
  // D:X is relative to the drive, so \work is inserted before the mapping: D:X, then D:\work\X,
  // then /tmp/work/X.
  ASSERT_GT(nativePath("D:X", native, sizeof native), 0);
  EXPECT_STREQ("/tmp/work/X", native);
  unsetenv("RSF_DRIVE_D");
  unsetenv("RSF_CURDIR_D");
}

TEST_F(FileNames, NativePaths) {
  // The variable spells server and share in capitals while the path below writes them in small
  // letters, so the lookup ignores case. The rest of the path, a\B.TXT, keeps its case.
  setenv("RSF_UNC_SRV_SHR", "/srv/share", 1);
  struct Case {
    const char* in;
    const char* out;
  };
  // Drive C needs no mapping and stands for the native root. A single trailing dot is dropped, but
  // the name ".." must survive, since losing a dot would change the directory meant.
  const Case cases[] = {
      {"C:\\DATA\\IN.DAT", "/DATA/IN.DAT"},
      {"C:\\", "/"},
      {"\\\\srv\\shr\\a\\B.TXT", "/srv/share/a/B.TXT"},
      {"\\tmp\\x", "/tmp/x"},
      {"rel\\x.y", "rel/x.y"},
      {"C:\\DATA\\NAME.", "/DATA/NAME"},  // no extension: no trailing dot
      {"C:\\DATA\\..", "/DATA/.."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    char out[512];
    ASSERT_GT(nativePath(c.in, out, sizeof out), 0);
    EXPECT_STREQ(c.out, out);
  }
  char out[512];
  EXPECT_EQ(-1, nativePath("Q:\\X", out, sizeof out));              // no such drive
  EXPECT_EQ(-1, nativePath("\\\\other\\shr\\X", out, sizeof out));  // no such share
  // The result would take 9 characters and a terminator, but the buffer is said to hold 5. The
  // caller gets -1 and not a shortened path.
  EXPECT_EQ(-1, nativePath("C:\\ABCDEFGH", out, 5));                // does not fit
  unsetenv("RSF_UNC_SRV_SHR");
}

TEST_F(FileNames, DefaultDirectory) {
  struct Case {
    const char* defdir;
    std::string want;  // "~" stands for the current directory
  };
  // A directory without a drive gets C: when it starts with a backslash and the current directory
  // when it does not. C:SUB is also relative to the current directory. Slashes turn into
  // backslashes, and every result ends in one, even for the bare drive E:.
  const Case cases[] = {
      {"\\WORK", "C:\\WORK\\"}, {"D:\\WORK", "D:\\WORK\\"},
      {"C:SUB", "~SUB\\"},      {"SUB/DIR", "~SUB\\DIR\\"},
      {"E:", "E:\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defdir);
    setDefDir(c.defdir);
    char out[256];
    ASSERT_GT(baseDirectory(out), 0);
    std::string want = c.want[0] == '~' ? base + c.want.substr(1) : c.want;
    EXPECT_EQ(want, out);
  }
  // A plain name lands in the default directory.
  setDefDir("\\WORK");
  ASSERT_EQ(0, compileText("READ INFILE").error);
  EXPECT_STREQ("C:\\WORK\\", firstFile()->pth);
  // A default directory that cannot be a path makes names unusable.
  setDefDir(std::string(260, 'A').c_str());
  char out[256];
  EXPECT_EQ(-1, baseDirectory(out));
}

TEST_F(FileNames, EnsureTrailingBackslash) {
  // The function edits in place and may lengthen the text by one, so the array is larger than its
  // contents. It returns the new length: "a/b" grows from 3 to 4, while "x\" stays at 2.
  char a[256] = "a/b";
  EXPECT_EQ(4, ensureTrailingBackslash(a));
  EXPECT_STREQ("a\\b\\", a);
  char b[256] = "x\\";
  EXPECT_EQ(2, ensureTrailingBackslash(b));
  EXPECT_STREQ("x\\", b);
}

TEST_F(FileNames, SameFileFoundAgain) {
  ASSERT_EQ(0, compileText("READ INFILE").error);
  ASSERT_EQ(0, compileText("WRITE OUT.DAT").error);
  ASSERT_EQ(0, compileText("CLOSE infile").error);  // by ddname, case ignored
  ASSERT_EQ(0, compileText("CLOSE OUT.DAT").error);
  // The error codes alone would not show whether CLOSE found the old entries or made new ones; a
  // count of 2 after four statements does.
  int n = 0;
  for (ffc* f = firstFile(); f != nullptr; f = f->next) ++n;
  EXPECT_EQ(2, n);
  const ffc* in = firstFile();
  // ddname is padded with blanks to 8 characters, while name ends where the text ends.
  EXPECT_STREQ("INFILE  ", in->ddname);
  EXPECT_STREQ("INFILE", in->name);
  EXPECT_EQ(base, in->pth);
  EXPECT_STREQ("OUT", in->next->name);
  EXPECT_STREQ("DAT", in->next->ext);
}

TEST_F(FileNames, SameFileWrittenDifferentlyIsError158) {
  ASSERT_EQ(0, compileText("READ C:\\DATA\\INFILE.DAT").error);
  // Unlike the short name in the previous test, a name with a path must be repeated in the same
  // case. A difference in case alone is reported as an error and not taken as a second file.
  EXPECT_EQ(158, compileText("CLOSE c:\\data\\infile.dat").error);
  EXPECT_EQ(0, compileText("CLOSE C:\\DATA\\INFILE.DAT").error);
}

TEST_F(FileNames, CaseOfTheNameAsWritten) {
  ASSERT_EQ(0, compileText("WRITE MixedCase.Txt").error);
  EXPECT_STREQ("ixedCase", firstFile()->name);  // 9 characters: the M goes to the path
  EXPECT_EQ(base + "M", firstFile()->pth);
  EXPECT_STREQ("Txt", firstFile()->ext);
}

TEST_F(FileNames, SpecialNames) {
  ASSERT_EQ(0, compileText("READ SYSIN").error);
  ASSERT_EQ(0, compileText("CLOSE STDIN").error);  // the same file
  ffc* in = firstFile();
  ASSERT_NE(nullptr, in);
  // An empty next pointer proves that STDIN led to the entry made for SYSIN.
  EXPECT_EQ(nullptr, in->next);
  // The entry carries this fixed name although the statement said SYSIN; StdErr below keeps its
  // spelling as written.
  EXPECT_STREQ("stdin", in->name);
  EXPECT_EQ(stdin, in->stream);
  EXPECT_NE(0, in->streamflags & kSfStream);
  // Special names get no directory, not even the base directory that an ordinary name receives.
  EXPECT_STREQ("", in->pth);

  ASSERT_EQ(0, compileText("WRITE StdErr").error);
  ASSERT_EQ(0, compileText("WRITE STDAUX").error);
  ASSERT_EQ(0, compileText("WRITE STDPRN").error);
  // The three output files follow in the order compiled, so err, its next and the one after are
  // StdErr, STDAUX and STDPRN.
  ffc* err = in->next;
  ASSERT_NE(nullptr, err);
  EXPECT_STREQ("StdErr", err->name);
  EXPECT_EQ(stderr, err->stream);
  EXPECT_EQ(stderr, err->next->stream);        // no auxiliary stream
  EXPECT_EQ(stdout, err->next->next->stream);  // no printer stream

  ASSERT_EQ(0, compileText("READ CARD").error);
  EXPECT_NE(nullptr, fileNames.cardFile);
  EXPECT_NE(0, fileNames.cardFile->streamflags & kSfCard);
}

TEST_F(FileNames, DummyFile) {
  ASSERT_EQ(0, compileText("WRITE DUMMY").error);
  // DUMMY changes the statement as well as the file: reading and writing it have opcodes of their
  // own.
  EXPECT_EQ(kOpDummyWrite, program.current->opcode);
  ffc* w = firstFile();
  EXPECT_STREQ("DUMMW", w->name);
  EXPECT_EQ(80, w->reclen);
  // All three bits are expected at once, straight after compiling and before anything has run.
  EXPECT_EQ(kStOpen | kStClosed | kStOpened, w->status & (kStOpen | kStClosed | kStOpened));
  ASSERT_EQ(0, compileText("READ DUMMY").error);
  EXPECT_EQ(kOpDummyRead, program.current->opcode);
  // Reading gets a second entry, DUMMR, beside DUMMW, so using DUMMY both ways is not the access
  // conflict that READ and WRITE of one file would be.
  EXPECT_STREQ("DUMMR", w->next->name);
}

TEST_F(FileNames, RefusedAndMalformedNames) {
  struct Case {
    const char* stmt;
    int error;
  };
  // The same word gives different errors by place: TAB as the file name is 1, after a file name
  // 159. In the last row the name before DSN has 9 characters, one more than a ddname holds.
  const Case cases[] = {
      {"READ TAB", 1},
      {"READ SQL", 1},
      {"READ X TABLE", 1},
      {"READ X TAB", 159},
      {"READ ABCDEFGHI DSN 'A'", 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stmt);
    stmttest::freshCompiler();
    EXPECT_EQ(c.error, compileText(c.stmt).error);
  }
}

TEST_F(FileNames, DsnForms) {
  ASSERT_EQ(0, compileText("READ DSN 'IN.DAT'").error);
  ffc* f = firstFile();
  // With no name before DSN, the file gets this fixed ddname, which is also how the later CLOSE
  // DSN finds it.
  EXPECT_STREQ("DEFAULTF", f->ddname);
  EXPECT_EQ(kFoDefer | kFoDsnName, f->fileopts & (kFoDefer | kFoDsnName));
  ASSERT_NE(nullptr, f->dsnfield);
  EXPECT_EQ(kPosAbsolute, f->dsnfield->posKind);

  ASSERT_EQ(0, compileText("WRITE OUTF DSN 1 20").error);
  ffc* o = f->next;
  ASSERT_NE(nullptr, o);
  EXPECT_STREQ("OUTF    ", o->ddname);
  ASSERT_NE(nullptr, o->dsnfield);
  EXPECT_EQ(kPosConst, o->dsnfield->posKind);
  EXPECT_EQ(0, o->dsnfield->posValue);
  EXPECT_EQ(20, o->dsnfield->lenValue);  // positions 1 to 20
  // Named again: the operand must be the same.
  EXPECT_EQ(0, compileText("CLOSE OUTF DSN 1 20").error);
  // OUTF is found by its ddname and then the operands are compared. Starting at 2 makes another
  // field, hence 138.
  EXPECT_EQ(138, compileText("CLOSE OUTF DSN 2 20").error);
  EXPECT_EQ(0, compileText("CLOSE DSN 'IN.DAT'").error);
  // The two literals have equal length and differ only in the last letter, so the comparison has
  // to cover their contents.
  EXPECT_EQ(138, compileText("CLOSE DSN 'IN.DAX'").error);
}

TEST_F(FileNames, RebuildAtRunTime) {
  ASSERT_EQ(0, compileText("WRITE OUTF DSN 1 20").error);
  ffc* f = firstFile();
  struct Case {
    std::string field;
    std::string dsn;  // "~" stands for the base directory
  };
  // Trailing blanks of a fixed-length field are not part of the name. A.B.D is read as name, type
  // and mode letter, and slashes in a relative name become backslashes after the base directory.
  const Case cases[] = {
      {"NEW.DAT         ", "~NEW.DAT"},
      {"C:\\X\\Y.Z\0junk", "C:\\X\\Y.Z"},
      {"A.B.D", "D:\\A.B"},  // file-type form on drive D, which is not mapped
      {"sub/name", "~sub\\name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // Success returns the same entry that was passed in, with dsn rewritten, so one file serves
    // all rows in turn. The field goes in as pointer and length.
    ASSERT_EQ(f, rebuildFileName(f, reinterpret_cast<const unsigned char*>(c.field.data()),
                                 int(c.field.size())));
    std::string want = c.dsn[0] == '~' ? base + c.dsn.substr(1) : c.dsn;
    EXPECT_STREQ(want.c_str(), f->dsn);
  }
  const std::string tooLong(300, 'A');
  EXPECT_EQ(nullptr, rebuildFileName(f, reinterpret_cast<const unsigned char*>(tooLong.data()),
                                     int(tooLong.size())));
  EXPECT_EQ(30, pendingError());
  // Clears the error noted by the failed rebuild, so that 30 is not left pending when the test
  // ends.
  errnote(0);
}

}  // namespace
