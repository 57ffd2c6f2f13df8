#pragma once

// Runs the command named by argv[1] (the usage text when there is none) and returns the exit code.
int runCommandLine(int argc, char** argv);
