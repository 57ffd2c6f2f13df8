// Command handlers: each takes the whole command line and returns the process exit code.
#pragma once

int runHelpCommand(int argc, char** argv);
int runEnableCommand(int argc, char** argv);
int runDisableCommand(int argc, char** argv);
int runEnumDisplaysCommand(int argc, char** argv);
int runEnumModesCommand(int argc, char** argv);
int runPresentTestCommand(int argc, char** argv);
int runDscPresentTestCommand(int argc, char** argv);
int runVsPatternCommand(int argc, char** argv);
int runImageCommand(int argc, char** argv);

// The message for a command word nobody knows, or a present type that selects no test.
void printUnrecognizedOption(const char* word);
