#include "app/run_main.h"

int main(int argc, char** argv) { return stowly::run_main(argc, argv); }
