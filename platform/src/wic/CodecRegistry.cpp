/*
 * Tests the leading bytes against a table of signatures and hands the data to the opener paired
 * with the first match. Nothing beyond the signature is examined here; judging the rest is left to
 * that opener.
 */
#include "wic/CodecRegistry.h"

#include "wic/codecs/Codecs.h"

#include <cstring>

namespace sw::wic {
namespace {

// The length is passed explicitly because the TIFF signatures contain zero bytes. Checking the
// size first keeps memcmp inside short data.
bool StartsWith(const ByteBlock& bytes, const char* magic, size_t length, size_t offset = 0) {
    return bytes.Size() >= offset + length && std::memcmp(bytes.Data() + offset, magic, length) == 0;
}

bool IsPng(const ByteBlock& b) {
    return StartsWith(b, "\x89PNG\r\n\x1a\n", 8);
}
bool IsJpeg(const ByteBlock& b) {
    return StartsWith(b, "\xFF\xD8\xFF", 3);
}
bool IsGif(const ByteBlock& b) {
    return StartsWith(b, "GIF87a", 6) || StartsWith(b, "GIF89a", 6);
}
bool IsBmp(const ByteBlock& b) {
    return StartsWith(b, "BM", 2);
}
bool IsTiff(const ByteBlock& b) {
    return StartsWith(b, "II*\0", 4) || StartsWith(b, "MM\0*", 4) || StartsWith(b, "II+\0", 4) ||
           StartsWith(b, "MM\0+", 4);
}
// RIFF also holds other kinds of data, so the type at offset 8 decides; bytes 4 to 7 are a size
// and are skipped.
bool IsWebp(const ByteBlock& b) {
    return StartsWith(b, "RIFF", 4) && StartsWith(b, "WEBP", 4, 8);
}

struct CodecEntry {
    bool (*matches)(const ByteBlock&);
    HRESULT (*open)(std::shared_ptr<const ByteBlock>, std::unique_ptr<ContainerSource>*);
};

const CodecEntry kCodecs[] = {
    {&IsPng, &OpenPng}, {&IsJpeg, &OpenJpeg}, {&IsGif, &OpenGif},
    {&IsBmp, &OpenBmp}, {&IsTiff, &OpenTiff}, {&IsWebp, &OpenWebp},
};

}  // namespace

HRESULT OpenContainer(std::shared_ptr<const ByteBlock> bytes, std::unique_ptr<ContainerSource>* container) {
    container->reset();
    for (const CodecEntry& codec : kCodecs) {
        // The first match is final: if its opener fails, that error is returned and no other codec
        // is tried.
        if (codec.matches(*bytes))
            return codec.open(std::move(bytes), container);
    }
    return WINCODEC_ERR_COMPONENTNOTFOUND;
}

}  // namespace sw::wic
