// Reading the present test's keys from standard input.
#pragma once

// The next key, every character of a line being one, the line end included. "\r\n" counts as one line
// end ('\n'), as the Windows C runtime hands console text over. EOF at end of input and once a stop has
// been requested (Ctrl-C), so both end the test like q.
int readConsoleKey();
