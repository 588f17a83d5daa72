// The dedevuru command: converts Olex route and mark files to ROVA text files
// and back, one file or a folder at a time, with the same Convert action the
// desktop window uses, and tells what such files hold.
#include "cmdline.h"
#include "command.h"

int main(int argc, char** argv) {
    return dedevuru::RunCommand(dedevuru::CommandLineArgs(argc, argv), dedevuru::StandardStreams());
}
