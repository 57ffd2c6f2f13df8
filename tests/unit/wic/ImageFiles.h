// Hand-made image files for cases ImageMagick cannot make exactly: PNGs with chosen chunks (through
// libspng's encoder), PNG headers that claim more than their data holds, minimal TIFFs, EXIF blocks
// and JPEGs carrying them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wictest {

struct PngFileDescription {
    uint32_t width = 1;
    uint32_t height = 1;
    uint8_t colorType = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    uint8_t bitDepth = 8;
    bool interlaced = false;
    std::vector<uint8_t> rows;  // PNG sample layout (16-bit big-endian), tight rows; or use rowMaker
    std::function<void(uint32_t y, uint8_t* row)> rowMaker;
    std::vector<uint32_t> palette;                       // 0xRRGGBB
    std::vector<uint8_t> paletteAlpha;                   // tRNS for palettes
    std::optional<std::array<uint16_t, 3>> transparent;  // tRNS for grey ([0]) or RGB
    std::optional<uint8_t> srgbIntent;
    std::optional<uint32_t> gamma;
};
void WritePng(const std::string& file, const PngFileDescription& fileDesc);

// A grey PNG of `height` rows of `rowBytes` bytes, each row `row`, deflated as it streams: for
// pictures far too tall to hold in memory at once.
void WriteTallGrayPng(const std::string& file, uint32_t width, uint32_t height, uint8_t bitDepth,
                      const std::vector<uint8_t>& row);

// Rewrites the IHDR size of a PNG file (recomputing its checksum): a header that claims more than
// the file holds.
void PatchPngSize(const std::string& file, uint32_t width, uint32_t height);

uint32_t Crc32(const uint8_t* data, size_t size);

// A little-endian TIFF directory entry (SHORT, LONG or ASCII/UNDEFINED data).
struct TiffEntry {
    uint16_t tag;
    uint16_t type;                 // 2 ASCII, 3 SHORT, 4 LONG, 7 UNDEFINED
    std::vector<uint32_t> values;  // SHORT/LONG values
    std::vector<uint8_t> bytes;    // ASCII/UNDEFINED data
};
// A classic TIFF block: header, IFD0 with `entries`, an EXIF directory holding ColorSpace when one is
// given, then `pixels` as the one strip (offset and byte count filled in when StripOffsets (273) and
// StripByteCounts (279) are among the entries).
std::vector<uint8_t> MakeTiff(std::vector<TiffEntry> entries, const std::vector<uint8_t>& pixels,
                              std::optional<uint16_t> exifColorSpace);
// An uncompressed single-strip TIFF of 8-bit RGB (photometric 2) pixels.
std::vector<uint8_t> MakeRgbTiff(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb,
                                 std::optional<uint16_t> exifColorSpace);

// Inserts an APP1 segment right after a JPEG's SOI marker: EXIF with ColorSpace, or an XMP packet.
std::vector<uint8_t> WithExifColorSpace(const std::vector<uint8_t>& jpeg, uint16_t colorSpace);
std::vector<uint8_t> WithXmpColorSpace(const std::vector<uint8_t>& jpeg, uint16_t colorSpace);

}  // namespace wictest
