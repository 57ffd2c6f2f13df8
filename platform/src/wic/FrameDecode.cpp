/*
 * Presents one decoded frame through the WIC frame interface by passing each question to the
 * codec's FrameSource. Size and format come from the source's FrameInfo, and the palette and
 * metadata come from the source as well. CopyPixels does the real work: full-width requests decode
 * straight into the caller's buffer, while narrower ones go through a scratch buffer and are cut
 * out of whole rows. The result of each row read passes through AfterReading together with the
 * shared byte block.
 */
#include "wic/FrameDecode.h"

#include "wic/CopyPixelsArgs.h"
#include "wic/MetadataQueryReader.h"
#include "wic/Palette.h"
#include "wic/PixelFormatTable.h"

#include "debug/Debug.h"

#include <algorithm>
#include <new>

namespace sw::wic {
namespace {

// Rows read at once when only part of each row is wanted.
constexpr size_t kScratchBytes = 1 << 20;

}  // namespace

HRESULT FrameDecode::GetSize(UINT* width, UINT* height) {
    if (!width || !height)
        return E_INVALIDARG;
    *width = m_source->Info().width;
    *height = m_source->Info().height;
    return S_OK;
}

HRESULT FrameDecode::GetPixelFormat(WICPixelFormatGUID* format) {
    if (!format)
        return E_INVALIDARG;
    *format = m_source->Info().format;
    return S_OK;
}

// Every frame reports 96 dpi, whatever its file says about resolution.
HRESULT FrameDecode::GetResolution(double* dpiX, double* dpiY) {
    if (!dpiX || !dpiY)
        return E_INVALIDARG;
    *dpiX = *dpiY = 96.0;
    return S_OK;
}

HRESULT FrameDecode::CopyPalette(IWICPalette* palette) {
    if (!palette)
        return E_INVALIDARG;
    // A source that does not override Palette answers WINCODEC_ERR_PALETTEUNAVAILABLE, and that
    // code goes back to the caller unchanged.
    std::vector<WICColor> colors;
    HRESULT hr = m_source->Palette(&colors);
    if (FAILED(hr))
        return hr;
    return palette->InitializeCustom(colors.data(), static_cast<UINT>(colors.size()));
}

HRESULT FrameDecode::CopyPixels(const WICRect* rect, UINT stride, UINT bufferSize, BYTE* buffer) {
    const FrameInfo& info = m_source->Info();
    CopyRequest request;
    HRESULT hr =
        CheckCopyPixels(info.width, info.height, info.format, rect, stride, bufferSize, buffer, &request);
    if (FAILED(hr))
        return hr;
    // A read moves the position of a sequential source and may fill m_scratch, so two copies must
    // not overlap.
    std::lock_guard lock(m_mutex);
    const WICRect& r = request.rect;
    // Sources deliver only whole rows, so this shortcut needs the full width; the height may still
    // be partial.
    if (r.X == 0 && UINT(r.Width) == info.width)
        return AfterReading(*m_bytes, m_source->ReadRows(r.Y, r.Height, request.buffer, request.stride));

    // Part of each row: decode whole rows in batches and cut the wanted pixels out.
    const UINT rowBytes = m_source->RowBytes();
    // Rows of 24000 bytes give batches of 1048576 / 24000 = 43. A row larger than the scratch size
    // still gets a batch of one.
    const UINT batch = static_cast<UINT>(std::max<size_t>(1, kScratchBytes / rowBytes));
    const UINT bpp = FindPixelFormat(info.format)->bitsPerPixel;
    // Batches run from top to bottom, so a sequential source continues where it stopped. Asking
    // for an earlier row would make it restart from the first.
    for (UINT done = 0; done < UINT(r.Height);) {
        const UINT rows = std::min<UINT>(batch, r.Height - done);
        try {
            // The first batch is the largest of the call, so later resizes allocate nothing.
            m_scratch.resize(size_t(rows) * rowBytes);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        hr = AfterReading(*m_bytes, m_source->ReadRows(r.Y + done, rows, m_scratch.data(), rowBytes));
        if (FAILED(hr))
            return hr;
        for (UINT i = 0; i < rows; ++i) {
            // Scratch rows are counted from the start of the batch, but output rows from the start
            // of the rectangle, hence `done + i`.
            CopyPixelBits(m_scratch.data() + size_t(i) * rowBytes, r.X, r.Width, bpp,
                          request.buffer + size_t(done + i) * request.stride);
        }
        done += rows;
    }
    return S_OK;
}

HRESULT FrameDecode::GetMetadataQueryReader(IWICMetadataQueryReader** reader) {
    if (!reader)
        return E_INVALIDARG;
    *reader = nullptr;
    // A null table means the container has no metadata reader. That is reported as an unsupported
    // operation, with `*reader` already cleared.
    const MetadataTable* table = m_source->Metadata();
    if (!table)
        return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    *reader = new (std::nothrow) MetadataQueryReader(*table);
    return *reader ? S_OK : E_OUTOFMEMORY;
}

HRESULT FrameDecode::GetColorContexts(UINT, IWICColorContext**, UINT* actual) {
    // No colour profiles are modelled: every frame reports none.
    if (!actual)
        return E_INVALIDARG;
    *actual = 0;
    return S_OK;
}

HRESULT FrameDecode::GetThumbnail(IWICBitmapSource** thumbnail) {
    // The output is cleared when given, and the answer is the same for a null pointer: no frame
    // offers a thumbnail.
    if (thumbnail)
        *thumbnail = nullptr;
    return WINCODEC_ERR_CODECNOTHUMBNAIL;
}

}  // namespace sw::wic
