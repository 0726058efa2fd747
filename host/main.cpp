// kvhost.exe: the host application of the kvgs graphics system.
#include "lib/KvHostMain.h"

int main(int argc, char** argv) { return kvhostMain(argc, argv); }
