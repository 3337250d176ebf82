// Program entry: hands the argument vector to the run driver.
#include "driver/rundriver.h"

int main(int argc, char** argv) { return rsf::runDriver(argc, argv); }
