// Bad input: each load fails with the status of the decoder or the file system, leaves no texture,
// and leaves the caller's format and subresource record as they were.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "unit/loader/LoaderTestSupport.h"
#include "unit/wic/ImageFiles.h"
#include "unit/wic/WicTestSupport.h"

namespace {

using loadertest::TempPath;

// A file ImageMagick makes, cut to 60% of its length.
std::function<std::string()> Truncated(const char* name, std::vector<std::string> args) {
    // Captures by value, because the table below is built before main runs while the file is made
    // only when a test calls the lambda; the name pointer must therefore outlive the table, as
    // string literals do.
    return [=] {
        const std::string file = TempPath(name);
        std::vector<std::string> all = args;
        // The last argument is a bare format prefix, so PNG24: grows into PNG24: plus the path in
        // one word; an empty argument list would make back() undefined.
        all.back() += file;
        wictest::MagickMake(all);
        std::vector<uint8_t> bytes = wictest::ReadBytes(file);
        // Multiplies before dividing and rounds down, so a 1001-byte file keeps 600 bytes.
        bytes.resize(bytes.size() * 6 / 10);
        wictest::WriteBytes(file, bytes);
        return file;
    };
}

std::function<std::string()> Contents(const char* name, std::string text) {
    return [=] {
        const std::string file = TempPath(name);
        wictest::WriteBytes(file, std::vector<uint8_t>(text.begin(), text.end()));
        return file;
    };
}

struct ErrorCase {
    const char* name;
    std::function<std::string()> make;  // returns the path to load
    HRESULT expected;
};

// gtest finds this by argument-dependent lookup, which is why it sits in the namespace of
// ErrorCase, and prints the name instead of a dump of the object's bytes.
std::ostream& operator<<(std::ostream& os, const ErrorCase& c) {
    return os << c.name;
}

// A cut file still has a recognisable start and is expected to fail while being read, and so is a
// bare PNG signature. Text and an empty file match no decoder, whatever their extension says, so
// they expect a different status.
const ErrorCase kCases[] = {
    {"truncated_png", Truncated("cut.png", {"rose:", "PNG24:"}), WINCODEC_ERR_STREAMREAD},
    {"truncated_interlaced_png", Truncated("cuti.png", {"rose:", "-interlace", "PNG", "PNG24:"}),
     WINCODEC_ERR_STREAMREAD},
    {"truncated_jpeg", Truncated("cut.jpg", {"rose:", "JPG:"}), WINCODEC_ERR_STREAMREAD},
    {"truncated_gif", Truncated("cut.gif", {"rose:", "GIF:"}), WINCODEC_ERR_STREAMREAD},
    {"truncated_tiff", Truncated("cut.tif", {"rose:", "-compress", "zip", "TIFF:"}), WINCODEC_ERR_STREAMREAD},
    {"truncated_bmp", Truncated("cut.bmp", {"rose:", "BMP3:"}), WINCODEC_ERR_STREAMREAD},
    {"truncated_webp", Truncated("cut.webp", {"rose:", "WEBP:"}), WINCODEC_ERR_STREAMREAD},
    {"png_signature_only", Contents("sig.png", "\x89PNG\r\n\x1a\n"), WINCODEC_ERR_STREAMREAD},
    {"text_file", Contents("notes.png", "This is not a picture.\n"), WINCODEC_ERR_COMPONENTNOTFOUND},
    {"zero_bytes", Contents("empty.jpg", ""), WINCODEC_ERR_COMPONENTNOTFOUND},
    {"folder",
     [] {
         const std::string dir = TempPath("a_folder.png");
         mkdir(dir.c_str(), 0700);
         return dir;
     },
     HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)},
    {"missing_file", [] { return TempPath("missing.png"); }, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
    {"missing_folder", [] { return TempPath("no_such_folder/missing.png"); },
     HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
    {"empty_name", [] { return std::string(); }, HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
};

class LoaderErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(LoaderErrorTest, FailsWithoutTouchingTheOutputs) {
    SKIP_WITHOUT_MAGICK();
    const ErrorCase& c = GetParam();
    std::string file;
    // A fatal assertion inside a helper only returns from that helper, so the macro is what ends
    // this test when the file could not be made.
    ASSERT_NO_FATAL_FAILURE(file = c.make());
    wictest::Factory();
    const std::wstring wide(file.begin(), file.end());
    // Starts as a non-null marker that is never dereferenced here; from a null start the check
    // below would pass even if the load wrote nothing.
    ID3D12Resource* texture = reinterpret_cast<ID3D12Resource*>(0x1);  // must be cleared
    std::unique_ptr<uint8_t[]> pixels;
    D3D12_SUBRESOURCE_DATA subresource = {reinterpret_cast<void*>(0x2), 3, 4};
    DXGI_FORMAT format = DXGI_FORMAT_R1_UNORM;
    EXPECT_EQ(DirectX::LoadTextureFromFile(loadertest::Device(), wide.c_str(), &texture, pixels, subresource,
                                           &format),
              c.expected);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(pixels, nullptr);
    EXPECT_EQ(subresource.pData, reinterpret_cast<void*>(0x2));
    EXPECT_EQ(subresource.RowPitch, 3);
    EXPECT_EQ(format, DXGI_FORMAT_R1_UNORM);
}

INSTANTIATE_TEST_SUITE_P(BadInput, LoaderErrorTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ErrorCase>& info) {
                             return std::string(info.param.name);
                         });

// The test creates no x.png, so E_INVALIDARG also tells that the arguments are checked before the
// file is looked for.
TEST(LoaderArgumentTest, MissingArgumentsAreInvalid) {
    std::unique_ptr<uint8_t[]> pixels;
    D3D12_SUBRESOURCE_DATA subresource{};
    ID3D12Resource* texture = reinterpret_cast<ID3D12Resource*>(0x1);
    EXPECT_EQ(DirectX::LoadTextureFromFile(nullptr, L"x.png", &texture, pixels, subresource, nullptr),
              E_INVALIDARG);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(
        DirectX::LoadTextureFromFile(loadertest::Device(), nullptr, &texture, pixels, subresource, nullptr),
        E_INVALIDARG);
    EXPECT_EQ(
        DirectX::LoadTextureFromFile(loadertest::Device(), L"x.png", nullptr, pixels, subresource, nullptr),
        E_INVALIDARG);
}

// Without COM the imaging factory cannot be made, and every load says so. A fresh process, since the
// factory is kept for the life of the process once made.
TEST(LoaderArgumentDeathTest, NoComMeansNoInterface) {
    // This style starts the test binary anew for the child instead of just forking, so a factory
    // made by an earlier test in the parent is not inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The load runs twice to see that the first failure leaves no state behind that changes the
    // answer of the second; exit code 0 stands for both being right.
    EXPECT_EXIT(
        {
            std::unique_ptr<uint8_t[]> pixels;
            D3D12_SUBRESOURCE_DATA subresource{};
            ID3D12Resource* texture = nullptr;
            const HRESULT first = DirectX::LoadTextureFromFile(loadertest::Device(), L"x.png", &texture,
                                                               pixels, subresource, nullptr);
            const HRESULT second = DirectX::LoadTextureFromFile(loadertest::Device(), L"x.png", &texture,
                                                                pixels, subresource, nullptr);
            std::exit(first == E_NOINTERFACE && second == E_NOINTERFACE ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
