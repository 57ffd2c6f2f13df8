// Registration of the native shader programs with the software GPU. SW_SHADER_PROGRAM also defines the
// symbol that the generated g_<name> header refers to, so any binary that uses the bytecode links the
// program and its registration.
#pragma once

#include <sw_shader.h>

namespace vrdshaders {

struct Registration {
    Registration(const char* name, const SwShaderProgram* program) { SwRegisterShaderProgram(name, program); }
};

}  // namespace vrdshaders

#define SW_SHADER_PROGRAM(name, program)                                            \
    extern "C" const SwShaderProgram* const vrd_shader_program_##name = &(program); \
    static const vrdshaders::Registration vrd_shader_registration_##name(#name, &(program))
