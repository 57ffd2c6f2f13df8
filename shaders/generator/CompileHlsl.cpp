// The Windows shader build step: compiles one HLSL file with the system's HLSL compiler
// (d3dcompiler_47.dll, D3DCompile) and writes the header holding its g_<name> bytecode array.
//   vrd_hlsl_compile <vs|ps> <name> <source.hlsl> <output header>
// The entry point is "main" and the target shader model 5.0.
#include <windows.h>
#include <d3dcompiler.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool ReadSource(const char* path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

bool WriteHeader(const char* path, const char* name, const char* source, const unsigned char* bytes,
                 size_t size) {
    FILE* file = std::fopen(path, "w");
    if (!file)
        return false;
    std::fprintf(file,
                 "// Generated from %s by the shader build step (D3DCompile); do not edit.\n"
                 "#pragma once\n\n"
                 "const BYTE g_%s[] =\n{",
                 source, name);
    for (size_t i = 0; i < size; ++i) {
        std::fprintf(file, "%s%3u,", i % 16 == 0 ? "\n    " : " ", bytes[i]);
    }
    std::fprintf(file, "\n};\n");
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 || (std::strcmp(argv[1], "vs") != 0 && std::strcmp(argv[1], "ps") != 0)) {
        std::fprintf(stderr, "usage: %s <vs|ps> <name> <source.hlsl> <output header>\n", argv[0]);
        return 2;
    }
    const std::string target = std::string(argv[1]) + "_5_0";
    const char* name = argv[2];
    const char* source = argv[3];
    const char* output = argv[4];

    std::string text;
    if (!ReadSource(source, text)) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], source);
        return 1;
    }
    ID3DBlob* code = nullptr;
    ID3DBlob* messages = nullptr;
    const HRESULT hr = D3DCompile(text.data(), text.size(), source, nullptr, nullptr, "main", target.c_str(),
                                  D3DCOMPILE_ENABLE_STRICTNESS, 0, &code, &messages);
    if (messages) {
        std::fprintf(stderr, "%.*s", static_cast<int>(messages->GetBufferSize()),
                     static_cast<const char*>(messages->GetBufferPointer()));
        messages->Release();
    }
    if (FAILED(hr) || !code) {
        std::fprintf(stderr, "%s: %s failed to compile (0x%08lx)\n", argv[0], source,
                     static_cast<unsigned long>(hr));
        return 1;
    }
    const auto* bytes = static_cast<const unsigned char*>(code->GetBufferPointer());
    const size_t size = code->GetBufferSize();
    // Shader model 5 bytecode is a DXBC container; anything else is not what the renderers expect.
    if (size < 4 || std::memcmp(bytes, "DXBC", 4) != 0) {
        std::fprintf(stderr, "%s: %s: the compiler returned no DXBC container\n", argv[0], source);
        code->Release();
        return 1;
    }
    const bool written = WriteHeader(output, name, source, bytes, size);
    code->Release();
    if (!written) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], output);
        return 1;
    }
    return 0;
}
