// The native shader programs registered by shaders/ and the check of a bytecode record against them.
#pragma once

#include <sw_shader.h>

#include <cstddef>

namespace sw {

// The program a bytecode record names, after checking its magic, version, stage and signatures
// against the registered program. Null (with a debug-log line) for anything else.
const SwShaderProgram* ResolveShader(const void* bytecode, size_t length, SwShaderStage stage,
                                     const char* what);

}  // namespace sw
