// One reset for the state of the process: every module that keeps mutable
// global or file-scope state defines a reset beside it and registers it
// here with its layer, and resetProcessState() runs them all, highest layer
// first: a layer gives back the blocks hanging from the records below it
// (file records from cmw's run slot, include levels from the job state)
// before those records are cleared. A reset gives back the tracked blocks
// its state owns and restores the start values, so the next job starts from
// nothing. The run driver's
// start-up calls it first; tests and fuzz targets call it (or start-up)
// between jobs.
//
// What the command line sets before start-up is the process's configuration,
// not a job's, and no reset touches it: the storage switches and counters,
// the diagnostic stream, the option file names.
#pragma once

namespace rsf {

// The layers, bottom up (fio and model stand side by side). Resets run from
// Driver down to Platform.
enum class Layer : int {
  Platform = 0,
  Core = 1,
  Fio = 2,
  Model = 3,
  Listing = 4,
  Compiler = 5,
  Engine = 6,
  Report = 7,
  Driver = 8,
};

using ResetFn = void (*)();

// Registers fn for layer; meant for a namespace-scope initializer beside the
// state it resets. Returns true. A module whose object file is not linked in
// has no state and registers nothing. More than kMaxResets registrations is
// a logic error.
bool registerReset(Layer layer, ResetFn fn);
constexpr int kMaxResets = 64;

// Runs every registered reset, highest layer first (registration order
// within a layer; resets of one layer do not depend on each other).
void resetProcessState();

}  // namespace rsf
