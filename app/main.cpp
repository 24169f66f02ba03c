#include "app/Program.h"

int main(int argc, char** argv) { return RunTalvex(argc, argv); }
