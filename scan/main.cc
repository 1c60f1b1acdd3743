#include "scan/run_driver.h"

int main(int argc, char** argv) { return bdtally::run(argc, argv); }
