#include "linux/PictureFiles.h"

#include <cstdint>
#include <functional>
#include <vector>

#include "linux/JpegFile.h"
#include "linux/PngFile.h"

namespace rendercheck {

namespace {

PngPixels MakePixels(const wchar_t* file, int bitDepth,
                     const std::function<void(uint32_t, uint32_t, uint16_t*)>& pixel) {
    const uint32_t width = SizeOfPicture(file).width;
    const uint32_t height = SizeOfPicture(file).height;
    PngPixels pixels{width, height, bitDepth, std::vector<uint16_t>(size_t(width) * height * 4)};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) pixel(x, y, pixels.samples.data() + (size_t(y) * width + x) * 4);
    return pixels;
}

struct Picture {
    const wchar_t* file;
    PictureSize size;
};
constexpr Picture kPictures[] = {
    // Smaller than the headset mode's eye half, larger than the small size's; alpha varies by row.
    {L"gradient-8bit.png", {61, 37}},
    // 16 bits per sample, values that are no 8-bit value repeated.
    {L"ramp-16bit.png", {130, 96}},
    // Larger than the headset mode's eye half in both directions: a checkerboard of coloured squares.
    {L"large.png", {2400, 1300}},
    // Taller than wide; shown through the F key's path.
    {L"second.png", {50, 70}},
    // Wider than tall, smooth enough to survive the compression recognisably.
    {L"photo.jpg", {200, 120}},
};

}  // namespace

PictureSize SizeOfPicture(const std::wstring& file) {
    for (const Picture& picture : kPictures) {
        if (file == picture.file)
            return picture.size;
    }
    return {0, 0};
}

bool WritePictures(const std::string& folder, std::string* problem) {
    const std::string at = folder + "/";
    const PngPixels gradient = MakePixels(L"gradient-8bit.png", 8, [](uint32_t x, uint32_t y, uint16_t* s) {
        s[0] = uint16_t(x * 4);
        s[1] = uint16_t(y * 6);
        s[2] = uint16_t((x ^ y) * 3);
        s[3] = uint16_t(255 - y);
    });
    const PngPixels ramp = MakePixels(L"ramp-16bit.png", 16, [](uint32_t x, uint32_t y, uint16_t* s) {
        s[0] = uint16_t(x * 503);
        s[1] = uint16_t(y * 681);
        s[2] = uint16_t(x * y * 37);
        s[3] = 65535;
    });
    const PngPixels large = MakePixels(L"large.png", 8, [](uint32_t x, uint32_t y, uint16_t* s) {
        const uint32_t square = (x / 40 + y / 40) % 4;
        s[0] = uint16_t(square == 1 ? 230 : x % 256);
        s[1] = uint16_t(square == 2 ? 210 : y % 256);
        s[2] = uint16_t(square == 3 ? 190 : 40);
        s[3] = 255;
    });
    const PngPixels second = MakePixels(L"second.png", 8, [](uint32_t x, uint32_t y, uint16_t* s) {
        s[0] = uint16_t(250 - x * 5);
        s[1] = uint16_t(y * 3);
        s[2] = uint16_t((x * 7 + y * 2) % 256);
        s[3] = 255;
    });
    const PictureSize photoSize = SizeOfPicture(L"photo.jpg");
    std::vector<uint8_t> photo;
    for (uint32_t y = 0; y < photoSize.height; ++y) {
        for (uint32_t x = 0; x < photoSize.width; ++x) {
            photo.push_back(uint8_t(x));
            photo.push_back(uint8_t(y * 2));
            photo.push_back(uint8_t((x + y) / 2));
        }
    }
    return WritePng(at + "gradient-8bit.png", gradient, problem) &&
           WritePng(at + "ramp-16bit.png", ramp, problem) && WritePng(at + "large.png", large, problem) &&
           WritePng(at + "second.png", second, problem) &&
           WriteJpeg(at + "photo.jpg", photoSize.width, photoSize.height, photo, 90, problem);
}

}  // namespace rendercheck
