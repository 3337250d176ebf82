// The message file: its line format, and that every error number the code
// can note has a text. The second check reads the sources: every call of a
// noting routine with a literal number, e.g. errnote(45), must find a line
// "E045 ..." in the file. Numbers that reach errnote through a variable are
// out of its reach; that is why the code notes numbers as literals.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kMsgPath = std::string(RSF_SOURCE_DIR) + "/data/recsift.msg";

// The loader reads lines with a 99-byte buffer: a line and its line end must
// fit in one read, or the rest comes back as a separate line.
constexpr size_t kLongestLine = 97;
// Lines of one class are loaded into one 8192-byte store behind a newline
// and before a terminating NUL.
constexpr size_t kStoreSize = 8192;

struct MsgLine {
  int number;
  std::string text;
  size_t lineNo;
};

std::vector<std::string> readLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The message lines: "E", three or more digits, one separator, the text.
std::vector<MsgLine> messageLines(std::vector<std::string>* problems) {
  std::vector<MsgLine> out;
  const std::vector<std::string> lines = readLines(kMsgPath);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    const std::string where = "line " + std::to_string(i + 1) + ": ";
    if (l.size() > kLongestLine) problems->push_back(where + "longer than 97 characters");
    if (l.find('\r') != std::string::npos) problems->push_back(where + "carriage return");
    if (l.empty() || l[0] != 'E') continue;
    if (l.size() >= 10 && l.compare(8, 2, "RV") == 0) {
      problems->push_back(where + "\"RV\" in columns 9-10 hides the line");
    }
    size_t d = 1;
    while (d < l.size() && isDigit(l[d])) ++d;
    if (d < 4 || d + 1 >= l.size() || l[d] != ' ') {
      problems->push_back(where + "not E<number> <text>: " + l);
      continue;
    }
    const std::string text = l.substr(d + 1);
    if (text.find('!') != std::string::npos) problems->push_back(where + "'!' cuts the text short");
    if (text.find_first_not_of(' ') == std::string::npos) problems->push_back(where + "empty text");
    out.push_back({std::stoi(l.substr(1, d - 1)), text, i + 1});
  }
  return out;
}

TEST(MessageFile, LinesAreWellFormedAndInOrder) {
  std::vector<std::string> problems;
  const std::vector<MsgLine> lines = messageLines(&problems);
  ASSERT_FALSE(lines.empty()) << "no message lines in " << kMsgPath;
  size_t compileBytes = 0, selectionBytes = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const MsgLine& l = lines[i];
    if (i > 0 && l.number <= lines[i - 1].number) {
      problems.push_back("line " + std::to_string(l.lineNo) + ": E" + std::to_string(l.number) +
                         " not above the number before it");
    }
    const size_t bytes = 5 + l.text.size() + 1;
    (l.number < 500 ? compileBytes : selectionBytes) += bytes;
  }
  // Ascending order puts every compile-time number before the selection-time
  // ones, which loading relies on; both classes must fit the store.
  EXPECT_LT(compileBytes + 2, kStoreSize);
  EXPECT_LT(selectionBytes + 2, kStoreSize);
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// Calls of noting routines with a literal number, the form the code base
// uses for every error number: errnote itself, and ioFail of the I/O
// executor, which notes its number and fails the statement. Add a routine
// here when another one takes error numbers to note.
const char* const kNotingRoutines[] = {"errnote", "ioFail"};

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The literal numbers of "<routine>(<digits>)" calls in one line (blanks
// allowed around the number). A routine name must stand as a whole word.
void scanLine(const std::string& line, std::vector<int>* numbers) {
  for (const char* routine : kNotingRoutines) {
    const std::string name(routine);
    for (size_t at = line.find(name); at != std::string::npos; at = line.find(name, at + 1)) {
      if (at > 0 && isWordChar(line[at - 1])) continue;
      size_t p = at + name.size();
      while (p < line.size() && line[p] == ' ') ++p;
      if (p >= line.size() || line[p] != '(') continue;
      ++p;
      while (p < line.size() && line[p] == ' ') ++p;
      const size_t digits = p;
      while (p < line.size() && isDigit(line[p])) ++p;
      if (p == digits) continue;
      const size_t end = p;
      while (p < line.size() && line[p] == ' ') ++p;
      if (p < line.size() && line[p] == ')')
        numbers->push_back(std::stoi(line.substr(digits, end - digits)));
    }
  }
}

std::map<int, std::string> notedNumbers() {
  std::map<int, std::string> found;  // number -> first place seen
  namespace fs = std::filesystem;
  for (const fs::directory_entry& e :
       fs::recursive_directory_iterator(std::string(RSF_SOURCE_DIR) + "/src")) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    const std::vector<std::string> lines = readLines(e.path().string());
    for (size_t i = 0; i < lines.size(); ++i) {
      std::vector<int> numbers;
      scanLine(lines[i], &numbers);
      for (int n : numbers) {
        if (n == 0) continue;  // errnote(0) clears
        found.emplace(n, e.path().filename().string() + ":" + std::to_string(i + 1));
      }
    }
  }
  return found;
}

TEST(MessageFile, ScannerFindsLiteralCalls) {
  struct Case {
    const char* line;
    std::vector<int> numbers;
  };
  const Case cases[] = {
      {"  return errnote(45);", {45}},
      {"if (x) errnote( 156 ); else errnote(7);", {156, 7}},
      {"errnote(n);", {}},     // not a literal
      {"myerrnote(12);", {}},  // another routine
      {"errnote (30) ", {30}},
      {"errnote(1 + 2)", {}},
      {"return ioFail(542);", {542}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<int> numbers;
    scanLine(c.line, &numbers);
    EXPECT_EQ(c.numbers, numbers);
  }
}

TEST(MessageFile, EveryNotedNumberHasALine) {
  std::vector<std::string> problems;
  std::set<int> have;
  for (const MsgLine& l : messageLines(&problems)) have.insert(l.number);
  const std::map<int, std::string> noted = notedNumbers();
  ASSERT_FALSE(noted.empty()) << "no errnote calls found under " << RSF_SOURCE_DIR << "/src";
  for (const auto& [n, where] : noted) {
    EXPECT_TRUE(have.count(n)) << "error " << n << " (noted at " << where
                               << ") has no line in recsift.msg";
  }
}

}  // namespace
