/*
 * Reads and writes the check's PNGs, converting between libspng's byte buffers and PngPixels,
 * which keeps a 16-bit slot per sample at either depth. Both directions carry one error code
 * through the libspng calls, so the first failure skips the rest and supplies the message.
 */
#include "linux/PngFile.h"

#include <spng.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace rendercheck {

namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;
using Context = std::unique_ptr<spng_ctx, void (*)(spng_ctx*)>;

// Always returns false, so a caller can set the problem and leave in one statement.
bool Fail(const std::string& path, const std::string& why, std::string* problem) {
    *problem = path + ": " + why;
    return false;
}

}  // namespace

bool ReadPng(const std::string& path, PngPixels* pixels, std::string* problem) {
    File file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return Fail(path, std::strerror(errno), problem);
    // Declared after `file`, so it is destroyed first and never outlives the stream it uses.
    Context context(spng_ctx_new(0), &spng_ctx_free);
    spng_ihdr header{};
    int error = context ? spng_set_png_file(context.get(), file.get()) : SPNG_EMEM;
    if (!error)
        error = spng_get_ihdr(context.get(), &header);
    if (error)
        return Fail(path, spng_strerror(error), problem);
    if (header.bit_depth != 8 && header.bit_depth != 16)
        return Fail(path, "neither 8 nor 16 bits per sample", problem);
    // Asking for RGBA makes libspng expand other colour types, so four samples per pixel hold for
    // whatever the file stores.
    const int format = header.bit_depth == 16 ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8;
    size_t size = 0;
    error = spng_decoded_image_size(context.get(), format, &size);
    std::vector<uint8_t> decoded(error ? 0 : size);
    if (!error)
        error = spng_decode_image(context.get(), decoded.data(), decoded.size(), format, 0);
    if (error)
        return Fail(path, spng_strerror(error), problem);
    // Written only once decoding has succeeded; a failed read leaves the caller's `pixels` as they
    // were.
    pixels->width = header.width;
    pixels->height = header.height;
    pixels->bitDepth = header.bit_depth;
    // A 2160x1200 frame has 10,368,000 samples, which take twice as many decoded bytes at 16 bits.
    const size_t samples = size_t(header.width) * header.height * 4;
    pixels->samples.resize(samples);
    for (size_t i = 0; i < samples; ++i) {
        if (header.bit_depth == 16)
            std::memcpy(&pixels->samples[i], decoded.data() + 2 * i, 2);  // host order, as libspng gives it
        else
            pixels->samples[i] = decoded[i];
    }
    return true;
}

bool WritePng(const std::string& path, const PngPixels& pixels, std::string* problem) {
    File file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file)
        return Fail(path, std::strerror(errno), problem);
    Context context(spng_ctx_new(SPNG_CTX_ENCODER), &spng_ctx_free);
    spng_ihdr header{};
    header.width = pixels.width;
    header.height = pixels.height;
    header.bit_depth = static_cast<uint8_t>(pixels.bitDepth);
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    // libspng takes 16-bit samples in host order and writes them big-endian.
    std::vector<uint8_t> encoded;
    // At 8 bits only the first byte in memory is kept, which on a little-endian host is the low
    // one: 230 is stored as E6 00 and E6 is written.
    for (const uint16_t sample : pixels.samples) {
        uint8_t bytes[2];
        std::memcpy(bytes, &sample, 2);
        encoded.insert(encoded.end(), bytes, bytes + (pixels.bitDepth == 16 ? 2 : 1));
    }
    int error = context ? spng_set_png_file(context.get(), file.get()) : SPNG_EMEM;
    // A low level favours speed over file size; PNG compression is lossless, so the samples are
    // unaffected.
    if (!error)
        error = spng_set_option(context.get(), SPNG_IMG_COMPRESSION_LEVEL, 1);
    if (!error)
        error = spng_set_ihdr(context.get(), &header);
    // SPNG_FMT_PNG says the buffer already has the header's layout, so its length must match the
    // width, height and depth set above. Finalizing also writes the closing chunk.
    if (!error)
        error = spng_encode_image(context.get(), encoded.data(), encoded.size(), SPNG_FMT_PNG,
                                  SPNG_ENCODE_FINALIZE);
    if (error)
        return Fail(path, spng_strerror(error), problem);
    return true;
}

}  // namespace rendercheck
