// The software GPU's shader interface. Each shader of the tool exists as a native program (shaders/*.cpp)
// that registers itself under its name; its "bytecode" (the g_<name> array the build generates) is an
// SwShaderBytecode record naming the program and repeating its signature, which the device checks.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SW_SHADER_MAGIC 0x48535753u  // "SWSH"
#define SW_SHADER_VERSION 1u
#define SW_SHADER_NAME_SIZE 32
#define SW_SHADER_SEMANTIC_SIZE 24
#define SW_SHADER_MAX_ELEMENTS 8
// Pixels handed to a pixel program in one call.
#define SW_PIXEL_BATCH 64

typedef enum SwShaderStage { SW_STAGE_VERTEX = 0, SW_STAGE_PIXEL = 1 } SwShaderStage;

typedef enum SwSystemValue {
    SW_SV_NONE = 0,
    SW_SV_POSITION =
        1,  // SV_Position: clip position out of a vertex program, pixel centre into a pixel program
    SW_SV_TARGET = 2,  // SV_Target: render-target colour out of a pixel program
} SwSystemValue;

// One element of a signature; element i lives in register i.
typedef struct SwSignatureElement {
    char semantic[SW_SHADER_SEMANTIC_SIZE];  // upper case, without the index ("POSITION", "SV_TARGET")
    uint32_t semanticIndex;
    uint32_t systemValue;  // SwSystemValue
    uint32_t components;   // 1..4
} SwSignatureElement;

typedef struct SwSignature {
    uint32_t count;
    SwSignatureElement elements[SW_SHADER_MAX_ELEMENTS];
} SwSignature;

// Texture and sampler access for pixel programs; one call covers a whole batch.
typedef struct SwShaderResources SwShaderResources;
struct SwShaderResources {
    // Samples texture register t with sampler register s at (u[i], v[i]) for i < count and writes RGBA
    // as four planes: out[c * SW_PIXEL_BATCH + i].
    void (*sample2D)(const SwShaderResources* self, uint32_t t, uint32_t s, const float* u, const float* v,
                     uint32_t count, float* out);
};

// Vertex program: in[(v * inputCount + reg) * 4 + c] -> out[(v * outputCount + reg) * 4 + c].
typedef void (*SwVertexProgram)(const float* in, float* out, uint32_t count);

// A run of pixels on one row. Input register r, component c of pixel i is
// in[(r * 4 + c) * SW_PIXEL_BATCH + i]; an SV_Position input holds the pixel centre.
typedef struct SwPixelSpan {
    uint32_t count;  // 1..SW_PIXEL_BATCH
    int32_t x;       // first pixel
    int32_t y;
    const float* in;
    const SwShaderResources* resources;
} SwPixelSpan;
// Pixel program: writes SV_Target0 as four planes, out[c * SW_PIXEL_BATCH + i].
typedef void (*SwPixelProgram)(const SwPixelSpan* span, float* out);

// What a pixel program that returns one texture sample unchanged says about itself: it samples
// texture register `texture` with sampler register `sampler` at the x and y of input register
// `coordinates`, with nothing else done to the colour. The rasterizer may then write such pixels
// straight from the texture when that gives the same bits as running the program.
typedef struct SwTextureLookup {
    uint32_t texture;
    uint32_t sampler;
    uint32_t coordinates;
} SwTextureLookup;

typedef struct SwShaderProgram {
    uint32_t stage;  // SwShaderStage
    SwSignature inputs;
    SwSignature outputs;
    uint32_t inputsRead;   // bit r: the program reads input register r
    uint32_t textureMask;  // bit t: uses texture register t
    uint32_t samplerMask;  // bit s: uses sampler register s
    SwVertexProgram vertex;
    SwPixelProgram pixel;
    const SwTextureLookup* lookup;  // pixel programs only; null unless the program is such a lookup
} SwShaderProgram;

// What the g_<name> arrays hold.
typedef struct SwShaderBytecode {
    uint32_t magic;
    uint32_t version;
    uint32_t stage;
    char name[SW_SHADER_NAME_SIZE];
    SwSignature inputs;
    SwSignature outputs;
    uint32_t inputsRead;
    uint32_t textureMask;
    uint32_t samplerMask;
} SwShaderBytecode;

// Makes a program known under its name; programs call it from a static initialiser.
void SwRegisterShaderProgram(const char* name, const SwShaderProgram* program);

#ifdef __cplusplus
}
#endif
