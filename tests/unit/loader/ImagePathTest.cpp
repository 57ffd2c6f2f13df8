// The path intake: names are widened with the locale's multibyte rules (UTF-8 here), so a name typed
// in UTF-8 finds and loads its file; bytes that are no character become U+FFFD.
#include <gtest/gtest.h>

#include "render/ImagePath.h"
#include "unit/loader/LoaderTestSupport.h"
#include "unit/wic/WicTestSupport.h"

namespace {

TEST(ImagePathTest, WidensByCharacterNotByByte) {
    const struct {
        const char* narrow;
        std::wstring wide;
    } cases[] = {
        {"sunset.jpg", L"sunset.jpg"},
        {"dir/B\xC3\xA4r \xE2\x82\xAC.png", L"dir/B\u00E4r \u20AC.png"},
        {"bad\xFF.png", L"bad\uFFFD.png"},
        {"cut\xE2\x82", L"cut\uFFFD\uFFFD"},
        {"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(WidenImagePath(c.narrow), c.wide) << c.narrow;
}

TEST(ImagePathTest, Utf8NameIsFoundAndLoads) {
    SKIP_WITHOUT_MAGICK();
    const std::string narrow = loadertest::TempPath("Sch\xC3\xB6ne Aussicht \xE2\x82\xAC.png");
    wictest::MagickMake({"rose:", "PNG24:" + narrow});
    const std::wstring wide = WidenImagePath(narrow.c_str());
    EXPECT_TRUE(ImagePathExists(wide));
    EXPECT_FALSE(ImagePathExists(WidenImagePath(loadertest::TempPath("nothing here.png").c_str())));

    wictest::Factory();
    loadertest::ComPtr<ID3D12Resource> texture;
    std::unique_ptr<uint8_t[]> pixels;
    D3D12_SUBRESOURCE_DATA subresource{};
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    EXPECT_EQ(DirectX::LoadTextureFromFile(loadertest::Device(), wide.c_str(), &texture, pixels, subresource,
                                           &format),
              S_OK);
}

TEST(ImagePathTest, FoldersCountAsExisting) {
    const std::string dir = loadertest::TempPath("");
    EXPECT_TRUE(ImagePathExists(WidenImagePath(dir.c_str())));
}

}  // namespace
