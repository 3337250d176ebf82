// Program entry: hands the argument vector to the run driver and ends the
// process with its status.
#include "core/logicerr.h"
#include "driver/rundriver.h"

int main(int argc, char** argv) { rsf::endProcess(rsf::runDriver(argc, argv)); }
