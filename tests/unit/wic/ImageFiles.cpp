/*
 * Builds PNG, TIFF and JPEG bytes in memory so that tests can choose exact header fields. WritePng
 * hands a description to libspng, while WriteTallGrayPng assembles the chunks itself and deflates
 * scanlines in blocks; PatchPngSize then edits a finished file in place. TIFF building takes two
 * passes: AppendIfd lays out a directory and reports where its value fields lie, and MakeTiff
 * fills in offsets once the later parts have a position. The same TIFF block serves as the EXIF
 * body that WithApp1 puts into a JPEG. A failed ASSERT in the void writers ends only that
 * function, so the calling test runs on.
 */
#include "unit/wic/ImageFiles.h"

#include "unit/wic/WicTestSupport.h"

#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace wictest {

void WritePng(const std::string& file, const PngFileDescription& fileDesc) {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    ASSERT_NE(ctx, nullptr);
    // Has to be set before encoding starts, because spng_get_png_buffer below can only return a
    // picture that was encoded to memory.
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr = {fileDesc.width,
                      fileDesc.height,
                      fileDesc.bitDepth,
                      fileDesc.colorType,
                      0,
                      0,
                      uint8_t(fileDesc.interlaced ? 1 : 0)};
    ASSERT_EQ(spng_set_ihdr(ctx, &ihdr), 0);
    if (!fileDesc.palette.empty()) {
        spng_plte plte{};
        plte.n_entries = uint32_t(fileDesc.palette.size());
        for (size_t i = 0; i < fileDesc.palette.size(); ++i) {
            // Splits 0xRRGGBB by shifting: 0x102030 gives red 0x10, green 0x20 and blue 0x30. The
            // entries array is fixed at 256, which is also the largest PNG palette.
            plte.entries[i] = {uint8_t(fileDesc.palette[i] >> 16), uint8_t(fileDesc.palette[i] >> 8),
                               uint8_t(fileDesc.palette[i]), 0};
        }
        ASSERT_EQ(spng_set_plte(ctx, &plte), 0);
    }
    if (!fileDesc.paletteAlpha.empty() || fileDesc.transparent) {
        spng_trns trns{};
        if (fileDesc.transparent) {
            // Element 0 serves as both grey and red, so one array covers both kinds of picture;
            // the colour type in the IHDR decides which fields libspng writes.
            trns.gray = (*fileDesc.transparent)[0];
            trns.red = (*fileDesc.transparent)[0], trns.green = (*fileDesc.transparent)[1],
            trns.blue = (*fileDesc.transparent)[2];
        }
        trns.n_type3_entries = uint32_t(fileDesc.paletteAlpha.size());
        std::copy(fileDesc.paletteAlpha.begin(), fileDesc.paletteAlpha.end(), trns.type3_alpha);
        ASSERT_EQ(spng_set_trns(ctx, &trns), 0);
    }
    // An optional rather than a plain number, because intent 0 (perceptual) is a valid value and
    // has to differ from having no sRGB chunk.
    if (fileDesc.srgbIntent) {
        ASSERT_EQ(spng_set_srgb(ctx, *fileDesc.srgbIntent), 0);
    }
    if (fileDesc.gamma) {
        // The integer form takes the value as the file stores it, gamma times 100000, so 45455
        // stands for 1/2.2.
        ASSERT_EQ(spng_set_gama_int(ctx, *fileDesc.gamma), 0);
    }

    // Row by row, only one row is in memory at a time. The progressive flag makes this call merely
    // prepare the encoder, and the finalize flag lets it close the file after the last row.
    if (fileDesc.rowMaker && !fileDesc.interlaced) {
        ASSERT_EQ(
            spng_encode_image(ctx, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE),
            0);
        // Samples per pixel, indexed by PNG colour type: 3 for RGB (2), 1 for palette (3), 4 for
        // RGBA (6). The zeros sit at 1 and 5, which PNG does not define.
        static const int kChannels[] = {1, 0, 3, 1, 2, 0, 4};
        // Rounds the bits of a row up to whole bytes: 10 grey pixels of 1 bit need (10 + 7) / 8 =
        // 2 bytes. The buffer is reused without clearing, so rowMaker has to write the full row
        // each time.
        std::vector<uint8_t> row(
            (size_t(fileDesc.width) * fileDesc.bitDepth * kChannels[fileDesc.colorType] + 7) / 8);
        for (uint32_t y = 0; y < fileDesc.height; ++y) {
            fileDesc.rowMaker(y, row.data());
            const int error = spng_encode_row(ctx, row.data(), row.size());
            // SPNG_EOI is how the encoder answers the last row, so it counts as success here.
            ASSERT_TRUE(error == 0 || error == SPNG_EOI) << spng_strerror(error);
        }
    } else {
        // The encoder takes interlaced pictures only whole.
        std::vector<uint8_t> rows = fileDesc.rows;
        // A rowMaker takes precedence over rows: its output replaces them, and here each row
        // starts out zeroed.
        if (fileDesc.rowMaker) {
            static const int kChannels[] = {1, 0, 3, 1, 2, 0, 4};
            const size_t rowBytes =
                (size_t(fileDesc.width) * fileDesc.bitDepth * kChannels[fileDesc.colorType] + 7) / 8;
            rows.assign(rowBytes * fileDesc.height, 0);
            for (uint32_t y = 0; y < fileDesc.height; ++y) fileDesc.rowMaker(y, rows.data() + y * rowBytes);
        }
        const int error =
            spng_encode_image(ctx, rows.data(), rows.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
        ASSERT_EQ(error, 0) << spng_strerror(error);
    }
    size_t size = 0;
    int error = 0;
    // Ownership of the buffer passes to the caller, hence the free below once the bytes are
    // written out.
    auto* png = static_cast<uint8_t*>(spng_get_png_buffer(ctx, &size, &error));
    ASSERT_NE(png, nullptr) << spng_strerror(error);
    WriteBytes(file, std::vector<uint8_t>(png, png + size));
    std::free(png);
    spng_ctx_free(ctx);
}

// Bitwise CRC-32 as PNG uses it, low bit first, starting from all ones and inverted at the end.
// The ASCII digits 123456789 give 0xCBF43926, and empty input gives 0.
uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The subtraction yields all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

namespace {

void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
    // The shift has to be signed: after 0 it becomes -8 and ends the loop, where an unsigned one
    // would wrap round.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// The length field counts the data alone, but the checksum covers type and data, so start is taken
// after the length is written. An empty chunk such as IEND still takes 12 bytes.
void AppendChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    PutBe32(png, uint32_t(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutBe32(png, Crc32(png.data() + start, png.size() - start));
}

}  // namespace

void WriteTallGrayPng(const std::string& file, uint32_t width, uint32_t height, uint8_t bitDepth,
                      const std::vector<uint8_t>& row) {
    // The row has to be exactly width times bitDepth bits, rounded up to bytes, since nothing here
    // checks it against the header.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    PutBe32(ihdr, width);
    PutBe32(ihdr, height);
    // After the bit depth come colour type 0 (grey), then compression, filter and interlace
    // methods, all 0.
    for (uint8_t b : {bitDepth, uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(0)}) ihdr.push_back(b);
    AppendChunk(png, "IHDR", ihdr);

    // Scanlines (filter byte 0 + the row) fed to zlib a block at a time.
    std::vector<uint8_t> block;
    constexpr size_t kRowsPerBlock = 65536;
    for (size_t i = 0; i < kRowsPerBlock; ++i) {
        block.push_back(0);
        block.insert(block.end(), row.begin(), row.end());
    }
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, 1), Z_OK);
    std::vector<uint8_t> idat, out(1 << 20);
    // For a height of 100000 the loop runs twice, with 65536 and then 34464 rows. The same block
    // is fed each time because the rows are identical.
    for (uint64_t done = 0; done < height;) {
        const uint64_t rows = std::min<uint64_t>(kRowsPerBlock, height - done);
        done += rows;
        z.next_in = block.data();
        z.avail_in = uInt(rows * (row.size() + 1));
        // done already includes this block, so Z_FINISH goes with the last one and makes zlib
        // write its trailer.
        const int flush = done == height ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled output buffer means zlib may hold more, so it is called again; room
        // left over means this block's input is used up.
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, flush);
            idat.insert(idat.end(), out.data(), out.data() + (out.size() - z.avail_out));
        } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
    }
    deflateEnd(&z);
    AppendChunk(png, "IDAT", idat);
    AppendChunk(png, "IEND", {});
    WriteBytes(file, png);
}

void PatchPngSize(const std::string& file, uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = ReadBytes(file);
    // The signature and the whole IHDR chunk take 8 + 4 + 4 + 13 + 4 = 33 bytes, so the offsets
    // patched below lie inside the file.
    ASSERT_GT(png.size(), 33u);
    // Signature (8), IHDR length (4), "IHDR" (4), width, height, ..., CRC over type and data.
    auto put = [&](size_t at, uint32_t v) {
        png[at] = uint8_t(v >> 24), png[at + 1] = uint8_t(v >> 16), png[at + 2] = uint8_t(v >> 8),
        png[at + 3] = uint8_t(v);
    };
    put(16, width);
    put(20, height);
    // Comes after both size writes because it reads them: 4 type bytes plus 13 data bytes from
    // offset 12, stored right behind at 29.
    put(29, Crc32(png.data() + 12, 17));
    WriteBytes(file, png);
}

namespace {

// Overwrites bytes that already exist, unlike PutLe16, which appends; the vector has to reach past
// the offset beforehand.
void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = uint8_t(v), out[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    Put16(out, at, v & 0xFFFF);
    Put16(out, at + 2, v >> 16);
}

// Appends a directory of `entries` (sorted by tag); returns the offsets of each entry's value field.
std::vector<size_t> AppendIfd(std::vector<uint8_t>& out, const std::vector<TiffEntry>& entries) {
    const size_t start = out.size();
    // A 2-byte count, 12 bytes per entry and a 4-byte link to the next directory, left 0 to mean
    // none. Reserving it all first makes long values land behind the directory.
    out.resize(start + 2 + entries.size() * 12 + 4, 0);
    Put16(out, start, uint32_t(entries.size()));
    std::vector<size_t> valueFields;
    for (size_t i = 0; i < entries.size(); ++i) {
        const TiffEntry& e = entries[i];
        const size_t at = start + 2 + i * 12;
        Put16(out, at, e.tag);
        Put16(out, at + 2, e.type);
        const size_t unit = e.type == 3 ? 2 : e.type == 4 ? 4 : 1;
        // TIFF counts elements, not bytes: three SHORTs give 3 although they take 6 bytes.
        // Non-empty bytes win over values.
        const size_t count = e.bytes.empty() ? e.values.size() : e.bytes.size();
        Put32(out, at + 4, uint32_t(count));
        valueFields.push_back(at + 8);
        std::vector<uint8_t> data;
        if (!e.bytes.empty()) {
            data = e.bytes;
        } else {
            for (uint32_t v : e.values) {
                if (unit == 2)
                    PutLe16(data, v);
                else
                    PutLe32(data, v);
            }
        }
        // Up to four bytes are stored in the field itself, from its first byte on. A single SHORT
        // fits, while {8, 8, 8} takes 6 bytes and goes outside, leaving an offset here.
        if (data.size() <= 4) {
            std::memcpy(out.data() + at + 8, data.data(), data.size());
        } else {
            const size_t where = out.size();
            Put32(out, at + 8, uint32_t(where));
            out.insert(out.end(), data.begin(), data.end());
            // Keeps the next value or directory on an even offset, as TIFF requires.
            if (out.size() % 2)
                out.push_back(0);
        }
    }
    return valueFields;
}

}  // namespace

std::vector<uint8_t> MakeTiff(std::vector<TiffEntry> entries, const std::vector<uint8_t>& pixels,
                              std::optional<uint16_t> exifColorSpace) {
    // Little-endian header, first directory at offset 8.
    std::vector<uint8_t> out(8, 0);
    out[0] = out[1] = 'I';
    out[2] = 42;
    out[4] = 8;
    if (exifColorSpace)
        entries.push_back({34665, 4, {0}, {}});
    // Sorting comes after the EXIF pointer is added and before AppendIfd, so that fields[i]
    // belongs to entries[i] in the loops below.
    std::sort(entries.begin(), entries.end(),
              [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
    const std::vector<size_t> fields = AppendIfd(out, entries);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].tag == 34665) {
            // The current end is where the next call places the EXIF directory, so the offset has
            // to be taken before appending.
            Put32(out, fields[i], uint32_t(out.size()));
            AppendIfd(out, {{0xA001, 3, {*exifColorSpace}, {}}});
        }
    }
    const size_t pixelsAt = out.size();
    out.insert(out.end(), pixels.begin(), pixels.end());
    for (size_t i = 0; i < entries.size(); ++i) {
        // The strip offset is overwritten whatever value came with it, while a byte count entry
        // that already has values keeps them.
        if (entries[i].tag == 273)
            Put32(out, fields[i], uint32_t(pixelsAt));
        if (entries[i].tag == 279 && entries[i].values.empty())
            Put32(out, fields[i], uint32_t(pixels.size()));
    }
    return out;
}

std::vector<uint8_t> MakeRgbTiff(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb,
                                 std::optional<uint16_t> exifColorSpace) {
    // Rows per strip (278) equals the height, which makes the picture one strip. The 0 for 273 is
    // a placeholder that MakeTiff replaces.
    return MakeTiff({{256, 4, {width}, {}},
                     {257, 4, {height}, {}},
                     {258, 3, {8, 8, 8}, {}},
                     {259, 3, {1}, {}},
                     {262, 3, {2}, {}},
                     {273, 4, {0}, {}},
                     {277, 3, {3}, {}},
                     {278, 4, {height}, {}},
                     {279, 4, {uint32_t(rgb.size())}, {}}},
                    rgb, exifColorSpace);
}

namespace {

std::vector<uint8_t> WithApp1(const std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& body) {
    // The segment length includes its own two bytes but not the marker: a 100-byte body gives 102.
    // It has to fit 16 bits, so a body can hold at most 65533 bytes.
    const size_t length = body.size() + 2;
    const std::vector<uint8_t> marker = {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length)};
    std::vector<uint8_t> out;
    out.reserve(jpeg.size() + marker.size() + body.size());
    out.push_back(jpeg[0]);  // SOI
    out.push_back(jpeg[1]);
    for (const auto* part : {&marker, &body}) out.insert(out.end(), part->begin(), part->end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

}  // namespace

std::vector<uint8_t> WithExifColorSpace(const std::vector<uint8_t>& jpeg, uint16_t colorSpace) {
    std::vector<uint8_t> body = {'E', 'x', 'i', 'f', 0, 0};
    const std::vector<uint8_t> tiff = MakeTiff({{274, 3, {1}, {}}}, {}, colorSpace);  // orientation + EXIF
    // TIFF offsets count from the TIFF header, not from the segment, so the block can follow the
    // six-byte prefix unchanged.
    body.insert(body.end(), tiff.begin(), tiff.end());
    return WithApp1(jpeg, body);
}

std::vector<uint8_t> WithXmpColorSpace(const std::vector<uint8_t>& jpeg, uint16_t colorSpace) {
    // The zero byte that ends the XMP identifier is added as a char, because a string built from a
    // literal would stop at it.
    const std::string packet = std::string("http://ns.adobe.com/xap/1.0/") + '\0' +
                               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF><rdf:Description "
                               "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" exif:ColorSpace=\"" +
                               std::to_string(colorSpace) + "\"/></rdf:RDF></x:xmpmeta>";
    return WithApp1(jpeg, std::vector<uint8_t>(packet.begin(), packet.end()));
}

}  // namespace wictest
