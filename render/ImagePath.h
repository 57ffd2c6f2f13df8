// The way from an image name as typed (narrow characters, from the command line or the console) to
// the wide path the loader opens, converted with the C locale's multibyte rules so that a name in
// the console's encoding (UTF-8 here) names the same file.
#pragma once

#include <string>

// Bytes that are not a valid multibyte sequence become U+FFFD each, so such a name can be reported
// as not found rather than silently naming another file.
std::wstring WidenImagePath(const char* path);

// The start-up test: true when a file or folder of that name exists.
bool ImagePathExists(const std::wstring& path);
