// One decoded frame as the codecs deliver it: size, native WIC pixel format, whole rows on request,
// the palette of indexed formats and the metadata the frame's query reader answers. Codecs that can
// only decode front to back derive from SequentialFrameSource, which restarts them when asked for
// an earlier row; codecs that need the whole picture first (interlaced files) use CachedFrameSource.
#pragma once

#include "wic/Metadata.h"

#include <wincodec.h>

#include <memory>
#include <utility>
#include <vector>

namespace sw::wic {

struct FrameInfo {
    UINT width = 0;
    UINT height = 0;
    GUID format = GUID_WICPixelFormatUndefined;
};

class FrameSource {
  public:
    virtual ~FrameSource() = default;
    const FrameInfo& Info() const { return m_info; }
    UINT RowBytes() const { return m_rowBytes; }

    // Whole rows `first` .. `first + count - 1` into `out`, rows `stride` bytes apart.
    virtual HRESULT ReadRows(UINT first, UINT count, BYTE* out, UINT stride) = 0;
    virtual HRESULT Palette(std::vector<WICColor>* colors) const;
    // Null when the container has no metadata reader (the frame's reader then fails).
    virtual const MetadataTable* Metadata() const { return nullptr; }

  protected:
    // Sets the frame's shape; fails when one native row would not fit the 32-bit strides of
    // CopyPixels.
    HRESULT SetInfo(UINT width, UINT height, const GUID& format);

  private:
    FrameInfo m_info;
    UINT m_rowBytes = 0;
};

class SequentialFrameSource : public FrameSource {
  public:
    HRESULT ReadRows(UINT first, UINT count, BYTE* out, UINT stride) final;

  protected:
    // Back to the first row.
    virtual HRESULT Restart() = 0;
    virtual HRESULT DecodeNextRow(BYTE* row) = 0;

  private:
    UINT m_next = 0;
    bool m_started = false;
    HRESULT m_failure = S_OK;
    std::vector<BYTE> m_skipped;
};

class CachedFrameSource : public FrameSource {
  public:
    HRESULT ReadRows(UINT first, UINT count, BYTE* out, UINT stride) final;

  protected:
    // Decodes the whole frame into `pixels` (zero-filled), rows RowBytes() apart.
    virtual HRESULT DecodeAll(BYTE* pixels) = 0;

  private:
    struct Free {
        void operator()(BYTE* p) const;
    };
    std::unique_ptr<BYTE, Free> m_pixels;
    HRESULT m_result = S_FALSE;  // S_FALSE until decoded
};

// Makes a Frame from `args` and runs its Init; `frame` receives it only when Init succeeds, so a
// frame whose header does not add up never reaches a caller.
template <typename Frame, typename... Args>
HRESULT MakeFrame(std::unique_ptr<FrameSource>* frame, Args&&... args) {
    auto made = std::make_unique<Frame>(std::forward<Args>(args)...);
    const HRESULT hr = made->Init();
    if (SUCCEEDED(hr))
        *frame = std::move(made);
    return hr;
}

}  // namespace sw::wic
