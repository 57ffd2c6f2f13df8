// The factory and the pixel-format information it gives: bits per pixel as documented for each GUID
// (a wrong GUID or size here would send the loader down the wrong path), component type, channels.
#include <gtest/gtest.h>

#include <objbase.h>

#include "unit/wic/WicTestSupport.h"

namespace {

using wictest::ComPtr;
using wictest::Factory;

// Looks each GUID up as a component, then checks its type, its size and that it hands back the
// same GUID.
TEST(PixelFormatInfoTest, BitsPerPixelAsDocumented) {
    // The size is storage per pixel, not channels times depth: 32bppBGR holds 24 bits of colour
    // plus 8 unused, and 64bppRGBHalf pads three 16-bit channels to four. Formats with the same
    // size are listed separately since each has its own GUID.
    const std::pair<GUID, UINT> formats[] = {
        {GUID_WICPixelFormat128bppRGBAFloat, 128},
        {GUID_WICPixelFormat64bppRGBAHalf, 64},
        {GUID_WICPixelFormat64bppRGBA, 64},
        {GUID_WICPixelFormat32bppRGBA, 32},
        {GUID_WICPixelFormat32bppBGRA, 32},
        {GUID_WICPixelFormat32bppBGR, 32},
        {GUID_WICPixelFormat32bppRGBA1010102XR, 32},
        {GUID_WICPixelFormat32bppRGBA1010102, 32},
        {GUID_WICPixelFormat16bppBGRA5551, 16},
        {GUID_WICPixelFormat16bppBGR565, 16},
        {GUID_WICPixelFormat32bppGrayFloat, 32},
        {GUID_WICPixelFormat16bppGrayHalf, 16},
        {GUID_WICPixelFormat16bppGray, 16},
        {GUID_WICPixelFormat8bppGray, 8},
        {GUID_WICPixelFormat8bppAlpha, 8},
        {GUID_WICPixelFormat96bppRGBFloat, 96},
        {GUID_WICPixelFormatBlackWhite, 1},
        {GUID_WICPixelFormat1bppIndexed, 1},
        {GUID_WICPixelFormat2bppIndexed, 2},
        {GUID_WICPixelFormat4bppIndexed, 4},
        {GUID_WICPixelFormat8bppIndexed, 8},
        {GUID_WICPixelFormat2bppGray, 2},
        {GUID_WICPixelFormat4bppGray, 4},
        {GUID_WICPixelFormat16bppGrayFixedPoint, 16},
        {GUID_WICPixelFormat32bppGrayFixedPoint, 32},
        {GUID_WICPixelFormat16bppBGR555, 16},
        {GUID_WICPixelFormat32bppBGR101010, 32},
        {GUID_WICPixelFormat24bppBGR, 24},
        {GUID_WICPixelFormat24bppRGB, 24},
        {GUID_WICPixelFormat32bppPBGRA, 32},
        {GUID_WICPixelFormat32bppPRGBA, 32},
        {GUID_WICPixelFormat48bppRGB, 48},
        {GUID_WICPixelFormat48bppBGR, 48},
        {GUID_WICPixelFormat64bppBGRA, 64},
        {GUID_WICPixelFormat64bppPRGBA, 64},
        {GUID_WICPixelFormat64bppPBGRA, 64},
        {GUID_WICPixelFormat48bppRGBFixedPoint, 48},
        {GUID_WICPixelFormat48bppBGRFixedPoint, 48},
        {GUID_WICPixelFormat64bppRGBAFixedPoint, 64},
        {GUID_WICPixelFormat64bppBGRAFixedPoint, 64},
        {GUID_WICPixelFormat64bppRGBFixedPoint, 64},
        {GUID_WICPixelFormat64bppRGBHalf, 64},
        {GUID_WICPixelFormat48bppRGBHalf, 48},
        {GUID_WICPixelFormat128bppPRGBAFloat, 128},
        {GUID_WICPixelFormat128bppRGBFloat, 128},
        {GUID_WICPixelFormat128bppRGBAFixedPoint, 128},
        {GUID_WICPixelFormat128bppRGBFixedPoint, 128},
        {GUID_WICPixelFormat32bppRGBE, 32},
        {GUID_WICPixelFormat32bppCMYK, 32},
        {GUID_WICPixelFormat64bppCMYK, 64},
        {GUID_WICPixelFormat40bppCMYKAlpha, 40},
        {GUID_WICPixelFormat80bppCMYKAlpha, 80},
        {GUID_WICPixelFormat32bppRGB, 32},
        {GUID_WICPixelFormat64bppRGB, 64},
        {GUID_WICPixelFormat64bppPRGBAHalf, 64},
        {GUID_WICPixelFormat96bppRGBFixedPoint, 96},
    };
    for (const auto& [format, bits] : formats) {
        ComPtr<IWICComponentInfo> info;
        // Prints the expected bits on failure rather than a name, because FormatName makes this
        // same lookup and could only answer that the format is unknown.
        ASSERT_EQ(Factory()->CreateComponentInfo(format, &info), S_OK) << bits;
        WICComponentType type;
        ASSERT_EQ(info->GetComponentType(&type), S_OK);
        EXPECT_EQ(type, WICPixelFormat);
        // Size and channel details are not on the general component interface, so the object is
        // asked for its pixel-format one; failing to offer it ends the test.
        ComPtr<IWICPixelFormatInfo2> pixel;
        ASSERT_EQ(info.As(&pixel), S_OK);
        // Starts at 0, which no row of the table expects, so a call that succeeds without writing
        // a size is still caught.
        UINT got = 0;
        ASSERT_EQ(pixel->GetBitsPerPixel(&got), S_OK);
        EXPECT_EQ(got, bits) << wictest::FormatName(format);
        GUID back;
        pixel->GetFormatGUID(&back);
        // Catches a lookup that confuses two formats of equal size, such as 24bppBGR and 24bppRGB,
        // which the bit count cannot tell apart.
        EXPECT_TRUE(back == format) << wictest::FormatName(format);
    }
    ComPtr<IWICComponentInfo> none;
    // This GUID names a file container and not a component, so the lookup has to fail with the
    // specific not-found code instead of returning some object.
    EXPECT_EQ(Factory()->CreateComponentInfo(GUID_ContainerFormatPng, &none), WINCODEC_ERR_COMPONENTNOTFOUND);
}

TEST(ImagingFactoryTest, BothClassIdsMakeAFactory) {
    // CoCreateInstance needs COM set up first, and this test may run on its own, without an
    // earlier one having called Factory. The returned pointer is not needed.
    Factory();  // COM initialised
    // Either class ID has to give an object that answers to the older interface and, through As,
    // to the newer one too.
    for (const GUID* clsid : {&CLSID_WICImagingFactory2, &CLSID_WICImagingFactory1}) {
        ComPtr<IWICImagingFactory> factory;
        ASSERT_EQ(CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                   reinterpret_cast<void**>(factory.GetAddressOf())),
                  S_OK);
        ComPtr<IWICImagingFactory2> second;
        EXPECT_EQ(factory.As(&second), S_OK);
    }
    ComPtr<IWICImagingFactory> remote;
    // Asking for an out-of-process server has to fail even though the class ID is valid: the test
    // expects the factory to be offered in-process only.
    EXPECT_EQ(CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_LOCAL_SERVER, IID_IWICImagingFactory,
                               reinterpret_cast<void**>(remote.GetAddressOf())),
              REGDB_E_CLASSNOTREG);
}

}  // namespace
