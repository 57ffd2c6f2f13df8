/*
 * Supplies the WIC tests with an imaging factory, ImageMagick runs for making and reading
 * pictures, and small helpers for bytes and files. DecodeFile opens a frame through OpenFrame,
 * then asks the factory for the format's bit count to size its buffer. The factory and the
 * ImageMagick path are worked out on first use and kept for the rest of the process.
 */
#include "unit/wic/WicTestSupport.h"

#include <objbase.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <unistd.h>

#include "support/TestSupport.h"

namespace wictest {

// The static initialiser runs once, even with several threads. Callers borrow the pointer and must
// not release it; it is null if creation failed.
IWICImagingFactory2* Factory() {
    static IWICImagingFactory2* factory = [] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        IWICImagingFactory2* made = nullptr;
        CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER,
                         __uuidof(IWICImagingFactory2), reinterpret_cast<void**>(&made));
        return made;
    }();
    return factory;
}

const std::string& Magick() {
    // The real program, not a wrapper that may stand in front of it on PATH.
    static const std::string path = [] {
        // The first executable candidate wins; if neither exists, the empty string is remembered
        // as the answer.
        for (const char* candidate : {"/usr/bin/convert", "/usr/local/bin/convert"}) {
            if (access(candidate, X_OK) == 0)
                return std::string(candidate);
        }
        return std::string();
    }();
    return path;
}

void MagickMake(const std::vector<std::string>& args) {
    const vrdtest::ProcessResult result = vrdtest::runProcess(Magick(), args, {});
    ASSERT_EQ(result.exitCode, 0) << "convert failed: " << result.err;
}

std::vector<uint8_t> MagickPixels(const std::string& file, const std::string& map, int depth, bool floating) {
    // Least significant byte first, so that 16-bit samples compare directly with little-endian
    // pixels in memory.
    std::vector<std::string> args = {file, "-depth", std::to_string(depth), "-endian", "LSB"};
    if (floating)
        args.insert(args.end(), {"-define", "quantum:format=floating-point"});
    // A map of rgba becomes rgba:-, which sends raw samples in that channel order to standard
    // output.
    args.push_back(map + ":-");
    const vrdtest::ProcessResult result = vrdtest::runProcess(Magick(), args, {});
    EXPECT_EQ(result.exitCode, 0) << "convert failed: " << result.err;
    return std::vector<uint8_t>(result.out.begin(), result.out.end());
}

HRESULT OpenFrame(const std::string& file, ComPtr<IWICBitmapFrameDecode>* frame, UINT index) {
    // Widens byte by byte without decoding, so paths are expected to be plain ASCII.
    const std::wstring wide(file.begin(), file.end());
    ComPtr<IWICBitmapDecoder> decoder;
    HRESULT hr = Factory()->CreateDecoderFromFilename(wide.c_str(), nullptr, GENERIC_READ,
                                                      WICDecodeMetadataCacheOnDemand, decoder.GetAddressOf());
    if (FAILED(hr))
        return hr;
    // Drops any frame the caller's pointer still held before storing the new one. The decoder
    // reference ends here, so the frame has to stand on its own.
    return decoder->GetFrame(index, frame->ReleaseAndGetAddressOf());
}

HRESULT DecodeFile(const std::string& file, Decoded* decoded, UINT index) {
    ComPtr<IWICBitmapFrameDecode> frame;
    HRESULT hr = OpenFrame(file, &frame, index);
    if (FAILED(hr))
        return hr;
    frame->GetSize(&decoded->width, &decoded->height);
    frame->GetPixelFormat(&decoded->format);
    ComPtr<IWICComponentInfo> info;
    hr = Factory()->CreateComponentInfo(decoded->format, info.GetAddressOf());
    if (FAILED(hr))
        return hr;
    ComPtr<IWICPixelFormatInfo> pixelInfo;
    info.As(&pixelInfo);
    UINT bits = 0;
    pixelInfo->GetBitsPerPixel(&bits);
    // Rounds up to whole bytes with no further padding: 10 pixels of 1 bit take 2 bytes, 3 pixels
    // of 24 bits take 9.
    const UINT stride = (decoded->width * bits + 7) / 8;
    decoded->pixels.assign(size_t(stride) * decoded->height, 0);
    return frame->CopyPixels(nullptr, stride, static_cast<UINT>(decoded->pixels.size()),
                             decoded->pixels.data());
}

std::string FormatName(const GUID& format) {
    ComPtr<IWICComponentInfo> info;
    if (FAILED(Factory()->CreateComponentInfo(format, info.GetAddressOf())))
        return "(unknown format)";
    WCHAR name[64];
    UINT length = 0;
    info->GetFriendlyName(64, name, &length);
    // The reported length includes the terminating zero, which is left out; a length of 0 gives an
    // empty name.
    return std::string(name, name + (length ? length - 1 : 0));
}

void PutLe16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Low half first: 0x12345678 is stored as 78 56 34 12.
void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}

void WriteBytes(const std::string& file, const std::vector<uint8_t>& bytes) {
    // The stream closes when the function returns, so the file can be read straight afterwards.
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file that cannot be opened gives an empty vector, which PatchPngSize catches with its size
// check.
std::vector<uint8_t> ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace wictest
