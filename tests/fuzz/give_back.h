// Shared by the fuzz targets that compile statements: a fresh state before
// each input, and giving it back after. A run keeps its
// statement nodes, file records and common work area to the end of the
// process, so every input of a fuzzing session would add its own for good
// and a long session would run out of memory. After each input the harness
// gives back the largest of them: the nodes (not their operands, which
// nodes may share), the file records with their names, the run's control
// block, the token list and cmw. The next start-up makes fresh ones.
#pragma once

#include <cstdio>
#include <new>

#include "compiler/filedef.h"
#include "compiler/filename.h"
#include "compiler/options.h"
#include "compiler/statement.h"
#include "compiler/symbols.h"
#include "core/diag.h"
#include "driver/rundriver.h"
#include "model/job.h"
#include "listing/listing.h"
#include "report/message.h"

#include "compiler/tokenizer.h"
#include "core/storage.h"
#include "fio/ffc.h"
#include "model/cmw.h"
#include "model/node.h"

namespace fuzz {

inline std::FILE* devNull() {
  static std::FILE* f = std::fopen("/dev/null", "w");
  return f;
}

// A fresh process state for compiling: start-up with the diagnostic stream
// and the listing sent nowhere, and every compiler table reset.
inline void freshCompilerState() {
  rsf::setDiag(devNull());
  rsf::startUp(nullptr);
  rsf::lstSetName("/dev/null");
  rsf::resetMessages();
  rsf::resetCompilerState();
  rsf::resetSymbols();
  rsf::resetRunOptions();
  rsf::fileNames = rsf::FileNameState{};
  rsf::fileDefs = rsf::FileDefState{};
}

inline void giveBackRun() {
  for (rsf::StatementNode* n = rsf::program.head; n != nullptr;) {
    rsf::StatementNode* next = n->next;
    rsf::kelgfree(n, "CN");
    n = next;
  }
  rsf::program = rsf::ProgramList{};
  if (rsf::fcb* run = rsf::runNative.runFcb) {
    for (rsf::ffc* f = run->ffclist; f != nullptr;) {
      rsf::ffc* next = f->next;
      rsf::kelgfree(f->pth, "pth");
      rsf::kelgfree(f->dsn, "dsn");
      rsf::kelgfree(f->eol, "eol");
      f->~ffc();
      rsf::kelgfree(f, "ffc");
      f = next;
    }
    run->~fcb();
    rsf::kelgfree(run, "fcb");
    rsf::runNative.runFcb = nullptr;
  }
  rsf::releaseTokenList();
  rsf::kelgfree(rsf::cmw, "cmw");
}

}  // namespace fuzz
