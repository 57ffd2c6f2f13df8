// The Windows CRT's invalid-parameter path, for the stand-in functions that take it.
#pragma once

namespace sw {

// Calls the handler set with _set_invalid_parameter_handler and returns when it returns; with none
// set, ends the process as the CRT's default handler does.
void InvalidParameter();

}  // namespace sw
