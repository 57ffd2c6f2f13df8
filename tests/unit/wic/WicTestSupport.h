// What the imaging and loader tests share: COM and the imaging factory, ImageMagick as the reference
// decoder and file maker, decoding a file to its native rows, and little-endian byte builders for
// hand-made files.
#pragma once

#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace wictest {

using Microsoft::WRL::ComPtr;

// The process-wide factory (COM is initialised once, multithreaded).
IWICImagingFactory2* Factory();

// ImageMagick's convert, or empty when it is not installed (tests that need it are skipped).
const std::string& Magick();
// Runs convert with `args`; fails the test when it does not exit 0.
void MagickMake(const std::vector<std::string>& args);
// ImageMagick's decode of `file` as raw samples: `map` is e.g. "rgba", "bgr", "gray"; `depth` 8, 16
// or 32; 16-bit and float samples little-endian; `floating` exports floats (depth 16 or 32).
std::vector<uint8_t> MagickPixels(const std::string& file, const std::string& map, int depth,
                                  bool floating = false);
#define SKIP_WITHOUT_MAGICK()        \
    if (::wictest::Magick().empty()) \
    GTEST_SKIP() << "ImageMagick's convert is not installed"

struct Decoded {
    UINT width = 0;
    UINT height = 0;
    GUID format = GUID_WICPixelFormatUndefined;
    std::vector<uint8_t> pixels;  // tight rows
};
// Opens `file` and copies frame `index` in its native format.
HRESULT DecodeFile(const std::string& file, Decoded* decoded, UINT index = 0);
HRESULT OpenFrame(const std::string& file, ComPtr<IWICBitmapFrameDecode>* frame, UINT index = 0);

std::string FormatName(const GUID& format);

void PutLe16(std::vector<uint8_t>& out, uint32_t v);
void PutLe32(std::vector<uint8_t>& out, uint32_t v);
void WriteBytes(const std::string& file, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::string& file);

}  // namespace wictest
