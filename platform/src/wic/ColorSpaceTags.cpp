/*
 * Finds a picture's colour space value in EXIF or XMP data and records it in a metadata table. The
 * EXIF path follows the TIFF directory to the EXIF directory and reads one entry there; the XMP
 * path is a plain text search. Both give no value for missing or malformed data, and AddColorSpace
 * lets EXIF win when both have one.
 */
#include "wic/ColorSpaceTags.h"

#include <cctype>
#include <cstring>
#include <string_view>

namespace sw::wic {
namespace {

constexpr uint16_t kExifIfdTag = 0x8769;
constexpr uint16_t kColorSpaceTag = 0xA001;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;
constexpr uint16_t kTypeIfd = 13;
constexpr size_t kEntryBytes = 12;

class TiffBlock {
  public:
    TiffBlock(const BYTE* data, size_t size) : m_data(data), m_size(size) {}

    // Must succeed before any other read: it sets the byte order and ensures the 8 header bytes
    // that FirstIfd relies on.
    bool Open() {
        if (m_size < 8)
            return false;
        if (m_data[0] == 'I' && m_data[1] == 'I')
            m_little = true;
        else if (m_data[0] == 'M' && m_data[1] == 'M')
            m_little = false;
        else
            return false;
        return U16(2) == 42;
    }
    // Does no bounds check; callers make sure both bytes exist. Bytes 01 00 read as 1 in
    // little-endian order and 256 in big-endian.
    uint16_t U16(uint64_t at) const {
        return m_little ? uint16_t(m_data[at] | m_data[at + 1] << 8)
                        : uint16_t(m_data[at] << 8 | m_data[at + 1]);
    }
    uint32_t U32(uint64_t at) const {
        return m_little ? uint32_t(U16(at)) | uint32_t(U16(at + 2)) << 16
                        : uint32_t(U16(at)) << 16 | U16(at + 2);
    }
    // The value field of `tag` in the directory at `ifd`, if the tag is there.
    std::optional<uint64_t> FindEntry(uint64_t ifd, uint16_t tag) const {
        // Offsets are 64-bit, so adding to a 32-bit offset near its maximum cannot wrap past this
        // check.
        if (ifd + 2 > m_size)
            return std::nullopt;
        const uint16_t count = U16(ifd);
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t entry = ifd + 2 + uint64_t(i) * kEntryBytes;
            if (entry + kEntryBytes > m_size)
                return std::nullopt;
            // The result is where the entry starts: its type is at +2, its count at +4 and its
            // value at +8.
            if (U16(entry) == tag)
                return entry;
        }
        return std::nullopt;
    }
    uint32_t FirstIfd() const { return U32(4); }

  private:
    const BYTE* m_data;
    size_t m_size;
    bool m_little = true;
};

}  // namespace

std::optional<uint16_t> ExifColorSpace(const BYTE* tiff, size_t size, uint64_t ifdOffset) {
    TiffBlock block(tiff, size);
    if (!block.Open())
        return std::nullopt;
    // An offset of zero selects the first directory named in the header.
    const uint64_t ifd = ifdOffset ? ifdOffset : block.FirstIfd();
    const std::optional<uint64_t> pointer = block.FindEntry(ifd, kExifIfdTag);
    if (!pointer)
        return std::nullopt;
    const uint16_t pointerType = block.U16(*pointer + 2);
    if (pointerType != kTypeLong && pointerType != kTypeIfd)
        return std::nullopt;
    const std::optional<uint64_t> entry = block.FindEntry(block.U32(*pointer + 8), kColorSpaceTag);
    if (!entry || block.U16(*entry + 2) != kTypeShort || block.U32(*entry + 4) != 1)
        return std::nullopt;
    // A single SHORT fills the first two bytes of the 4-byte value field in either byte order, so
    // it is read as 16 bits.
    return block.U16(*entry + 8);
}

std::optional<uint16_t> XmpColorSpace(const char* xmp, size_t size) {
    const std::string_view text(xmp, size);
    constexpr std::string_view kName = "exif:ColorSpace";
    // A mention with no usable number, such as a closing tag, does not end the search.
    for (size_t at = text.find(kName); at != std::string_view::npos; at = text.find(kName, at + 1)) {
        size_t i = at + kName.size();
        // Attribute form: name="value"; element form: <name>value</name>.
        while (i < text.size() &&
               (text[i] == ' ' || text[i] == '=' || text[i] == '"' || text[i] == '\'' || text[i] == '>'))
            ++i;
        uint32_t value = 0;
        size_t digits = 0;
        // Six digits are enough to recognise a value that is too large, and they cannot overflow:
        // 65535 is accepted, while 1234567 stops at 123456 and is rejected.
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 6) {
            value = value * 10 + uint32_t(text[i] - '0');
            ++i, ++digits;
        }
        if (digits > 0 && value <= 0xFFFF)
            return static_cast<uint16_t>(value);
    }
    return std::nullopt;
}

void AddColorSpace(MetadataTable* table, const wchar_t* exifName, std::optional<uint16_t> exif,
                   std::optional<uint16_t> xmp) {
    if (exif)
        table->Add(exifName, VT_UI2, *exif);
    // The general name is added if either source has a value, whereas exifName above is added for
    // EXIF alone.
    if (exif || xmp)
        table->Add(L"System.Image.ColorSpace", VT_UI2, exif ? *exif : *xmp);
}

}  // namespace sw::wic
