// The record a g_<name> array holds for the software GPU: the program's name and a copy of its
// signature, which the device checks against the program registered under that name.
#pragma once

#include <sw_shader.h>

#include <cstring>

inline SwShaderBytecode MakeShaderRecord(const char* name, const SwShaderProgram& program) {
    SwShaderBytecode record;
    std::memset(&record, 0, sizeof record);  // no stray bytes in name or unused signature slots
    record.magic = SW_SHADER_MAGIC;
    record.version = SW_SHADER_VERSION;
    record.stage = program.stage;
    std::strncpy(record.name, name, sizeof record.name - 1);
    record.inputs = program.inputs;
    record.outputs = program.outputs;
    record.inputsRead = program.inputsRead;
    record.textureMask = program.textureMask;
    record.samplerMask = program.samplerMask;
    return record;
}
