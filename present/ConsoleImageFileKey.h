// The image test's F key: the rest of the typed line names the next picture.
#pragma once

#include <functional>

// Reads the rest of the current input line (after the F) and hands it, widened, to `setImageFile`,
// after printing "you requested file: <name>". A line longer than 127 characters is reported on
// standard error with `testName` as prefix and requests nothing; so does end of input.
void readImageFileRequest(const char* testName, const std::function<void(const wchar_t*)>& setImageFile);
