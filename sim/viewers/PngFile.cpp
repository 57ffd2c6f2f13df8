#include "sim/viewers/PngFile.h"

#include <spng.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace sim {

bool WritePng(const std::string& path, const RgbImage& image, std::string& problem) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) {
        problem = path + ": " + std::strerror(errno);
        return false;
    }
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> context(spng_ctx_new(SPNG_CTX_ENCODER), &spng_ctx_free);
    spng_ihdr header{};
    header.width = image.width;
    header.height = image.height;
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    int error = context ? 0 : SPNG_EMEM;
    if (!error)
        error = spng_set_png_file(context.get(), file.get());
    // The fastest deflate level and one cheap filter: a frame is written in a few milliseconds.
    if (!error)
        error = spng_set_option(context.get(), SPNG_IMG_COMPRESSION_LEVEL, 1);
    if (!error)
        error = spng_set_option(context.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_SUB);
    if (!error)
        error = spng_set_ihdr(context.get(), &header);
    errno = 0;
    if (!error) {
        error = spng_encode_image(context.get(), image.rgb.data(), image.rgb.size(), SPNG_FMT_PNG,
                                  SPNG_ENCODE_FINALIZE);
    }
    // A write the C runtime refused (a full disk) is named by its own reason, not the encoder's (an
    // I/O error, or the bad state that error left the encoder in).
    std::string reason;
    const bool writeRefused = error ? std::ferror(file.get()) && errno != 0 : std::fflush(file.get()) != 0;
    if (writeRefused)
        reason = std::strerror(errno);
    else if (error)
        reason = spng_strerror(error);
    if (std::fclose(file.release()) != 0 && reason.empty())
        reason = std::strerror(errno);
    if (reason.empty())
        return true;
    problem = path + ": " + reason;
    // Part of a picture is worse than none.
    std::remove(path.c_str());
    return false;
}

}  // namespace sim
