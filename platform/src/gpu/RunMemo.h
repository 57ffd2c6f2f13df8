// Pixels of texel-copy runs kept from one draw to the next. A picture shown frame after frame in the
// same place gives the same runs every frame; where it is drawn smaller than its size, gathering a
// run reads about a whole texture row for each target row, where reading the run back from here reads
// only the pixels it writes. Only textures with a content version are kept (their memory changes
// with nothing but a GPU write, which gives a new version), and only from the second draw of the same
// texture version into the same kind of target: a picture that changes every frame costs nothing more.
#pragma once

#include "gpu/ColumnRuns.h"

#include <windows.h>
#include <d3d12.h>

#include <cstdint>
#include <vector>

namespace sw {

class RunMemo {
  public:
    // What every run of a draw depends on besides its own key: the texture and its version, how it
    // is sampled and converted, and the target's format and size.
    struct DrawKey {
        uint64_t version = 0;  // 0: not kept
        const uint8_t* data = nullptr;
        uint32_t rowPitch = 0;
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t mapping = 0;
        DXGI_FORMAT textureFormat = DXGI_FORMAT_UNKNOWN;
        DXGI_FORMAT targetFormat = DXGI_FORMAT_UNKNOWN;
        D3D12_TEXTURE_ADDRESS_MODE addressU = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
        D3D12_TEXTURE_ADDRESS_MODE addressV = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
        uint8_t border[16] = {};  // as the target stores it
        uint32_t targetWidth = 0;
        uint32_t targetHeight = 0;
        uint32_t bytesPerPixel = 0;
        bool operator==(const DrawKey&) const = default;
    };
    // One run: its columns (the u plane and where its batches start), its pixels and texture row.
    struct RunKey {
        ColumnKey columns;
        int64_t lo = 0;
        uint32_t count = 0;
        int32_t textureRow = 0;
        bool operator==(const RunKey&) const = default;
    };

    // Before a draw's runs, on the drawing thread: whether this draw finds and keeps runs. A new
    // key (not 0) drops every run kept.
    bool BeginDraw(const DrawKey& key);
    // Runs of target row `y`: only the thread whose band holds the row uses it during a draw.
    // The pixels kept for `run`, or null.
    const uint8_t* Find(int32_t y, const RunKey& run) const;
    // Keeps the pixels `run` wrote; a run kept before whose pixels it overlaps is dropped.
    void Keep(int32_t y, const RunKey& run, const uint8_t* pixels);

  private:
    // A row holds a few runs: a picture in each eye, split by its quads' diagonals.
    static constexpr size_t kRunsPerRow = 8;
    struct Row {
        std::vector<RunKey> runs;
        std::vector<uint8_t> pixels;  // run pixels at their target columns
    };
    bool Holds(int32_t y, const RunKey& run) const;

    DrawKey m_key;
    bool m_on = false;
    std::vector<Row> m_rows;
};

}  // namespace sw
