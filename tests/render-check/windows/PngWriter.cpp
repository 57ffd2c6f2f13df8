/*
 * Packs a frame's samples into the byte layout the system's PNG encoder takes, then writes them to
 * a file. The pixels go into one buffer first; a chain of imaging objects is then built, each step
 * relying on the ones before, and the buffer is passed through it. The first failure prints a line
 * and ends the work with false. COM must already be initialised on the calling thread.
 */
#include "windows/PngWriter.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <cstdio>

using Microsoft::WRL::ComPtr;

namespace rendercheck {

namespace {

bool Succeeded(HRESULT hr, const char* what, const std::wstring& path) {
    if (SUCCEEDED(hr))
        return true;
    fprintf(stderr, "render check: %s for %ls failed with 0x%08lx\n", what, path.c_str(),
            static_cast<unsigned long>(hr));
    return false;
}

}  // namespace

bool WritePng(const std::wstring& path, const PngPixels& pixels) {
    // WIC's 8-bit RGBA order with alpha that every encoder takes is B, G, R, A; its 16-bit one is
    // R, G, B, A.
    const bool wide = pixels.bitDepth == 16;
    const UINT bytesPerPixel = wide ? 8 : 4;
    const UINT stride = pixels.width * bytesPerPixel;
    // Rows carry no padding: 100 pixels at 16 bits give a stride of 800 bytes. The product is
    // taken in size_t so that it does not wrap at 32 bits.
    std::vector<BYTE> data(size_t(stride) * pixels.height);
    for (size_t i = 0; i < size_t(pixels.width) * pixels.height; ++i) {
        const uint16_t* in = pixels.samples.data() + i * 4;
        if (wide) {
            memcpy(data.data() + i * 8, in, 8);
        } else {
            BYTE* out = data.data() + i * 4;
            // Red and blue change places here. The cast keeps the low byte alone, so 8-bit samples
            // must lie in 0 to 255.
            out[0] = static_cast<BYTE>(in[2]);
            out[1] = static_cast<BYTE>(in[1]);
            out[2] = static_cast<BYTE>(in[0]);
            out[3] = static_cast<BYTE>(in[3]);
        }
    }

    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    if (!Succeeded(
            CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)),
            "creating the imaging factory", path) ||
        !Succeeded(factory->CreateStream(&stream), "CreateStream", path) ||
        !Succeeded(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE), "opening the file", path) ||
        !Succeeded(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder), "CreateEncoder",
                   path) ||
        !Succeeded(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache), "initialising the encoder",
                   path) ||
        !Succeeded(encoder->CreateNewFrame(&frame, nullptr), "CreateNewFrame", path) ||
        !Succeeded(frame->Initialize(nullptr), "initialising the frame", path) ||
        !Succeeded(frame->SetSize(pixels.width, pixels.height), "SetSize", path))
        return false;
    const WICPixelFormatGUID wanted = wide ? GUID_WICPixelFormat64bppRGBA : GUID_WICPixelFormat32bppBGRA;
    // SetPixelFormat may replace this with the nearest format it supports and still succeed; the
    // packed bytes would then be misread, hence the comparison below.
    WICPixelFormatGUID format = wanted;
    if (!Succeeded(frame->SetPixelFormat(&format), "SetPixelFormat", path))
        return false;
    if (format != wanted) {
        fprintf(stderr, "render check: the PNG encoder does not take %d-bit RGBA for %ls\n", pixels.bitDepth,
                path.c_str());
        return false;
    }
    // The frame has to be committed before the encoder, and neither commit is tried after a failed
    // write.
    return Succeeded(frame->WritePixels(pixels.height, stride, static_cast<UINT>(data.size()), data.data()),
                     "WritePixels", path) &&
           Succeeded(frame->Commit(), "committing the frame", path) &&
           Succeeded(encoder->Commit(), "committing the file", path);
}

}  // namespace rendercheck
