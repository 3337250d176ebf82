#include "copybook/reader.h"

#include <cctype>

namespace rsf {
namespace {

constexpr int kTabStop = 8;
constexpr size_t kIndicatorColumn = 6;  // column 7, zero-based
constexpr size_t kCodeStart = 7;        // column 8
constexpr size_t kCodeEnd = 72;         // last column of the code area

std::string expandTabs(const std::string& line) {
  if (line.find('\t') == std::string::npos) return line;
  std::string out;
  for (char c : line) {
    if (c == '\t') {
      do out.push_back(' ');
      while (out.size() % kTabStop != 0);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool isBlank(char c) { return c == ' ' || c == '\r' || c == '\f' || c == '\v'; }

std::string trimmed(const std::string& s) {
  size_t b = 0;
  while (b < s.size() && isBlank(s[b])) ++b;
  size_t e = s.size();
  while (e > b && isBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool isIndicator(char c) { return c == ' ' || c == '*' || c == '/' || c == '-' || c == 'D' || c == 'd'; }

// Columns 1-6 holding two words separated by a blank: code, not a sequence
// number.
bool twoWordsInSequenceArea(const std::string& line) {
  std::string area = line.substr(0, std::min(line.size(), kIndicatorColumn));
  std::string t = trimmed(area);
  return t.find(' ') != std::string::npos;
}

// ">>SOURCE [FORMAT] [IS] FREE|FIXED": the form it names, or Auto when the
// text is some other directive.
CbFormat sourceDirective(const std::string& text) {
  std::string t = upper(trimmed(text));
  if (t.rfind(">>SOURCE", 0) != 0) return CbFormat::Auto;
  t = " " + t.substr(8) + " ";
  if (t.find(" FREE ") != std::string::npos) return CbFormat::Free;
  if (t.find(" FIXED ") != std::string::npos) return CbFormat::Fixed;
  return CbFormat::Auto;
}

struct Cutter {
  Cutter(std::vector<CbToken>* t, std::vector<CbMessage>* m) : tokens(t), messages(m) {}
  std::vector<CbToken>* tokens;
  std::vector<CbMessage>* messages;
  bool ok = true;
  // A literal still open at the end of the previous code line (it may go
  // on in a continuation line).
  bool inLiteral = false;
  char quote = 0;
  int literalLine = 0;
  std::string literal;
  int lastWordLine = 0;  // line of the last word token, for continuations

  void error(int line, std::string text) {
    messages->push_back({line, std::move(text)});
    ok = false;
  }

  void closeOpenLiteral() {
    if (!inLiteral) return;
    error(literalLine, "a literal is not closed");
    inLiteral = false;
  }

  void emitWord(std::string w, int line) {
    // A comma or semicolon before a blank only separates; a period before a
    // blank (or the end of the line) ends the entry.
    bool period = false;
    while (!w.empty() && (w.back() == ',' || w.back() == ';' || w.back() == '.')) {
      if (w.back() == '.') period = true;
      w.pop_back();
      if (period) break;
    }
    while (!w.empty() && (w.back() == ',' || w.back() == ';')) w.pop_back();
    if (!w.empty()) {
      tokens->push_back({upper(w), line, false});
      lastWordLine = line;
    }
    if (period) tokens->push_back({".", line, false});
  }

  // Reads a literal from code[i] (just after its opening quote); returns the
  // index after the closing quote, or code.size() with the literal left open.
  size_t readLiteral(const std::string& code, size_t i) {
    while (i < code.size()) {
      if (code[i] == quote) {
        if (i + 1 < code.size() && code[i + 1] == quote) {
          literal.push_back(quote);
          i += 2;
          continue;
        }
        tokens->push_back({literal, literalLine, true});
        inLiteral = false;
        literal.clear();
        return i + 1;
      }
      literal.push_back(code[i++]);
    }
    return i;
  }

  void cut(const std::string& code, int line, bool continuation) {
    size_t i = 0;
    if (continuation) {
      while (i < code.size() && isBlank(code[i])) ++i;
      if (inLiteral) {
        if (i >= code.size() || code[i] != quote) {
          error(line, "a continued literal must go on after a quote");
          inLiteral = false;
          return;
        }
        i = readLiteral(code, i + 1);
      } else if (!tokens->empty() && !tokens->back().quoted && tokens->back().text != "." &&
                 i < code.size() && code[i] != '\'' && code[i] != '"') {
        // A continued word: its rest is the first word of this line.
        size_t b = i;
        while (i < code.size() && !isBlank(code[i]) && code[i] != '\'' && code[i] != '"') ++i;
        CbToken last = tokens->back();
        tokens->pop_back();
        emitWord(last.text + code.substr(b, i - b), last.line);
      }
    } else if (inLiteral) {
      closeOpenLiteral();
    }
    while (i < code.size()) {
      char c = code[i];
      if (isBlank(c)) {
        ++i;
        continue;
      }
      if (c == '*' && i + 1 < code.size() && code[i + 1] == '>') return;  // comment to the end
      std::string word;
      while (i < code.size() && !isBlank(code[i]) && code[i] != '\'' && code[i] != '"')
        word.push_back(code[i++]);
      if (i < code.size() && (code[i] == '\'' || code[i] == '"')) {
        // A literal, perhaps with a one- or two-letter prefix (X'..', N'..').
        std::string prefix = upper(word);
        if (!(prefix.empty() || prefix == "X" || prefix == "N" || prefix == "Z" || prefix == "B" ||
              prefix == "G" || prefix == "NX" || prefix == "BX")) {
          emitWord(word, line);
        }
        quote = code[i];
        inLiteral = true;
        literalLine = line;
        literal.clear();
        i = readLiteral(code, i + 1);
        continue;
      }
      emitWord(word, line);
    }
  }
};

}  // namespace

CbFormat detectFormat(const std::vector<std::string>& lines) {
  for (const std::string& raw : lines) {
    std::string line = expandTabs(raw);
    std::string t = trimmed(line);
    if (t.empty()) continue;
    CbFormat d = sourceDirective(t);
    if (d != CbFormat::Auto) return d;
    if (line.size() > kIndicatorColumn && !isIndicator(line[kIndicatorColumn])) return CbFormat::Free;
    if (twoWordsInSequenceArea(line)) return CbFormat::Free;
    if (line.size() <= kIndicatorColumn && !isBlank(line[0]) && t.find(' ') != std::string::npos) {
      return CbFormat::Free;
    }
  }
  return CbFormat::Fixed;
}

bool readTokens(const std::vector<std::string>& lines, CbFormat format, std::vector<CbToken>* tokens,
                std::vector<CbMessage>* messages) {
  if (format == CbFormat::Auto) format = detectFormat(lines);
  Cutter cutter(tokens, messages);
  for (size_t n = 0; n < lines.size(); ++n) {
    const int lineNo = int(n) + 1;
    std::string line = expandTabs(lines[n]);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    std::string code;
    bool continuation = false;
    if (format == CbFormat::Fixed) {
      if (line.size() <= kIndicatorColumn) continue;  // sequence area only
      char ind = line[kIndicatorColumn];
      if (ind == '*' || ind == '/' || ind == 'D' || ind == 'd') continue;
      if (ind != ' ' && ind != '-') {
        cutter.error(lineNo, std::string("column 7 holds '") + ind + "', which is no indicator");
        continue;
      }
      continuation = ind == '-';
      if (line.size() > kCodeStart) code = line.substr(kCodeStart, kCodeEnd - kCodeStart);
    } else {
      code = line;
      std::string t = trimmed(code);
      if (t.empty() || t[0] == '*' || t[0] == '/') continue;
    }
    std::string t = trimmed(code);
    if (t.rfind(">>", 0) == 0) {
      CbFormat d = sourceDirective(t);
      if (d == CbFormat::Auto) {
        cutter.error(lineNo, "the directive '" + t.substr(0, 40) + "' is not handled");
      } else {
        format = d;
      }
      continue;
    }
    if (t.empty() && !continuation) continue;
    cutter.cut(code, lineNo, continuation);
  }
  cutter.closeOpenLiteral();
  return cutter.ok;
}

}  // namespace rsf
