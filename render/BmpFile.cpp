#include "render/BmpFile.h"

namespace {

// The headers are written byte by byte, little-endian, so no struct packing or host byte order is
// involved.
uint8_t* Put16(uint8_t* out, uint32_t value) {
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
    return out + 2;
}

uint8_t* Put32(uint8_t* out, uint32_t value) {
    out = Put16(out, value & 0xFFFF);
    return Put16(out, value >> 16);
}

}  // namespace

std::vector<uint8_t> NewBmpFileBuffer(uint32_t width, uint32_t height) {
    std::vector<uint8_t> file(kBmpHeaderBytes + size_t(width) * height * 4, 0);
    uint8_t* out = file.data();

    // BITMAPFILEHEADER
    out = Put16(out, 0x4D42);  // "BM"
    // bfSize: the file's length, which readers check against the file; a picture too large for the
    // field (over 4 GiB) keeps 0.
    const size_t fileSize = file.size();
    out = Put32(out, fileSize <= UINT32_MAX ? static_cast<uint32_t>(fileSize) : 0);
    out = Put16(out, 0);  // bfReserved1
    out = Put16(out, 0);  // bfReserved2
    out = Put32(out, kBmpHeaderBytes);

    // BITMAPINFOHEADER
    out = Put32(out, 40);
    out = Put32(out, width);
    out = Put32(out, static_cast<uint32_t>(-static_cast<int64_t>(height)));
    out = Put16(out, 1);   // biPlanes
    out = Put16(out, 32);  // biBitCount
    out = Put32(out, 0);   // biCompression: BI_RGB
    out = Put32(out, 0);   // biSizeImage
    out = Put32(out, 0);   // biXPelsPerMeter
    out = Put32(out, 0);   // biYPelsPerMeter
    out = Put32(out, 0);   // biClrUsed
    Put32(out, 0);         // biClrImportant
    return file;
}
