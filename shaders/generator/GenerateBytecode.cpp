// The shader build step: writes the header holding the g_<name> "bytecode" of one native program.
// Linked with every program in shaders/; their registrations land in this file's registry.
//   vrd_shader_bytecode <name> <output header>
#include "ShaderRecord.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

std::map<std::string, const SwShaderProgram*>& Programs() {
    static std::map<std::string, const SwShaderProgram*> programs;
    return programs;
}

bool WriteHeader(const char* path, const char* name, const SwShaderBytecode& bytecode) {
    FILE* file = std::fopen(path, "w");
    if (!file)
        return false;
    std::fprintf(file,
                 "// Generated from shaders/%s.cpp by the shader build step; do not edit.\n"
                 "#pragma once\n\n"
                 "extern \"C\" const struct SwShaderProgram* const vrd_shader_program_%s;\n"
                 "// Links the native program into every binary that uses this bytecode.\n"
                 "[[gnu::used]] static const void* const vrd_shader_link_%s = &vrd_shader_program_%s;\n\n"
                 "const unsigned char g_%s[] = {",
                 name, name, name, name, name);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&bytecode);
    for (size_t i = 0; i < sizeof bytecode; ++i) {
        std::fprintf(file, "%s0x%02x,", i % 16 == 0 ? "\n    " : " ", bytes[i]);
    }
    std::fprintf(file, "\n};\n");
    return std::fclose(file) == 0;
}

}  // namespace

extern "C" void SwRegisterShaderProgram(const char* name, const SwShaderProgram* program) {
    Programs()[name] = program;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <shader name> <output header>\n", argv[0]);
        return 2;
    }
    const auto found = Programs().find(argv[1]);
    if (found == Programs().end()) {
        std::fprintf(stderr, "%s: no native program named %s\n", argv[0], argv[1]);
        return 1;
    }
    if (!WriteHeader(argv[2], argv[1], MakeShaderRecord(argv[1], *found->second))) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
