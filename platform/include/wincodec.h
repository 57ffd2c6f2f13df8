// Linux stand-in for <wincodec.h>: the imaging component's factory, decoders, frames, pixel-format
// information, format converter, scaler, palette, stream and metadata reader. Method order follows
// the COM vtables of the real interfaces; GUID and error values are the documented ones.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <propidl.h>

// Gives C++ callers the types, ids and abstract interfaces needed to turn an encoded image into
// raw pixels. A factory makes a decoder from a file, handle or stream, the decoder hands out
// frames, and each frame is itself a bitmap source. A converter or scaler wraps such a source and
// is a source too, so stages can be chained, and a CopyPixels call on the last one pulls the
// pixels through. Results come back as HRESULTs, and created objects arrive through out pointers
// as COM references that the caller must release. Nothing here has a body: callers and the
// implementing library agree only through the method order and the GUID values, so both must stay
// fixed.
typedef GUID WICPixelFormatGUID;
// Being a reference, a format argument cannot be null, unlike the optional vendor GUIDs, which the
// factory takes as pointers.
typedef const GUID& REFWICPixelFormatGUID;
// One palette entry packed as 0xAARRGGBB, so 0xFF0000FF is opaque blue. Stored little-endian its
// bytes lie in B, G, R, A order.
typedef UINT32 WICColor;
// A plain writable pointer with no length of its own; the methods that use it pass the size in a
// separate parameter.
typedef BYTE* WICInProcPointer;

// Origin plus extent, not two corners: {8, 4, 16, 16} covers columns 8 to 23 and rows 4 to 19. The
// fields are signed while image sizes are UINT, so check for negative values before comparing or
// casting.
typedef struct WICRect {
    INT X;
    INT Y;
    INT Width;
    INT Height;
} WICRect;

// On demand puts off reading metadata until it is asked for, so the decoder may still need its
// stream after creation; on load reads it up front.
typedef enum WICDecodeOptions {
    WICDecodeMetadataCacheOnDemand = 0,
    WICDecodeMetadataCacheOnLoad = 1,
} WICDecodeOptions;

typedef enum WICBitmapInterpolationMode {
    WICBitmapInterpolationModeNearestNeighbor = 0,
    WICBitmapInterpolationModeLinear = 1,
    WICBitmapInterpolationModeCubic = 2,
    WICBitmapInterpolationModeFant = 3,
    WICBitmapInterpolationModeHighQualityCubic = 4,
} WICBitmapInterpolationMode;

// None and Solid are both 0, so a switch cannot have a case for each, and a value of 0 does not
// tell which name the caller wrote.
typedef enum WICBitmapDitherType {
    WICBitmapDitherTypeNone = 0,
    WICBitmapDitherTypeSolid = 0,
    WICBitmapDitherTypeOrdered4x4 = 1,
    WICBitmapDitherTypeOrdered8x8 = 2,
    WICBitmapDitherTypeOrdered16x16 = 3,
    WICBitmapDitherTypeSpiral4x4 = 4,
    WICBitmapDitherTypeSpiral8x8 = 5,
    WICBitmapDitherTypeDualSpiral4x4 = 6,
    WICBitmapDitherTypeDualSpiral8x8 = 7,
    WICBitmapDitherTypeErrorDiffusion = 8,
} WICBitmapDitherType;

// The values jump from 2 to 10, so they cannot index a dense table directly. Custom is also what a
// conversion passes when no predefined palette is wanted.
typedef enum WICBitmapPaletteType {
    WICBitmapPaletteTypeCustom = 0,
    WICBitmapPaletteTypeMedianCut = 1,
    WICBitmapPaletteTypeFixedBW = 2,
    WICBitmapPaletteTypeFixedGray4 = 10,
    WICBitmapPaletteTypeFixedGray16 = 11,
    WICBitmapPaletteTypeFixedGray256 = 12,
} WICBitmapPaletteType;

// Each value is a single bit because CreateComponentEnumerator takes a DWORD set of them: decoders
// plus converters is 0x1 | 0x4 = 0x5. GetComponentType uses the same enum to report what one
// component is.
typedef enum WICComponentType {
    WICDecoder = 0x1,
    WICEncoder = 0x2,
    WICPixelFormatConverter = 0x4,
    WICMetadataReader = 0x8,
    WICMetadataWriter = 0x10,
    WICPixelFormat = 0x20,
} WICComponentType;

// Tells apart formats of equal depth: 32 bits per channel may be integer, fixed point or float,
// and the bit count alone cannot say which. GetNumericRepresentation reports it.
typedef enum WICPixelFormatNumericRepresentation {
    WICPixelFormatNumericRepresentationUnspecified = 0,
    WICPixelFormatNumericRepresentationIndexed = 1,
    WICPixelFormatNumericRepresentationUnsignedInteger = 2,
    WICPixelFormatNumericRepresentationSignedInteger = 3,
    WICPixelFormatNumericRepresentationFixed = 4,
    WICPixelFormatNumericRepresentationFloat = 5,
} WICPixelFormatNumericRepresentation;

// Unlike the flags below, these are alternatives and not bits; OR-ing them has no meaning.
typedef enum WICBitmapCreateCacheOption {
    WICBitmapNoCache = 0,
    WICBitmapCacheOnDemand = 1,
    WICBitmapCacheOnLoad = 2,
} WICBitmapCreateCacheOption;

// Bits for the DWORD flags of IWICBitmap::Lock; reading and writing together is 1 | 2 = 3. The
// combination is why Lock takes a DWORD and not this enum.
typedef enum WICBitmapLockFlags {
    WICBitmapLockRead = 1,
    WICBitmapLockWrite = 2,
} WICBitmapLockFlags;

// Consulted when a bitmap is built from an HBITMAP, whose pixel data does not say how its fourth
// byte is to be read.
typedef enum WICBitmapAlphaChannelOption {
    WICBitmapUseAlpha = 0,
    WICBitmapUsePremultipliedAlpha = 1,
    WICBitmapIgnoreAlpha = 2,
} WICBitmapAlphaChannelOption;

// Bits returned through the DWORD of QueryCapability, to be tested with a mask and not with
// equality: a decoder that handles some images and lists metadata gives 0x4 | 0x8 = 0xC.
typedef enum WICBitmapDecoderCapabilities {
    WICBitmapDecoderCapabilitySameEncoder = 0x1,
    WICBitmapDecoderCapabilityCanDecodeAllImages = 0x2,
    WICBitmapDecoderCapabilityCanDecodeSomeImages = 0x4,
    WICBitmapDecoderCapabilityCanEnumerateMetadata = 0x8,
    WICBitmapDecoderCapabilityCanDecodeThumbnail = 0x10,
} WICBitmapDecoderCapabilities;

#ifndef GENERIC_READ
// The access argument of CreateDecoderFromFilename and InitializeFromFilename. The guard keeps a
// definition from an earlier header, so the two cannot clash.
#define GENERIC_READ 0x80000000u
#endif
#ifndef GENERIC_WRITE
#define GENERIC_WRITE 0x40000000u
#endif

// Win32 errors that imaging and texture-loading code reports through HRESULT_FROM_WIN32.
#ifndef ERROR_ACCESS_DENIED
#define ERROR_ACCESS_DENIED 5u
#endif
#ifndef ERROR_NOT_SUPPORTED
// HRESULT_FROM_WIN32 keeps the low 16 bits and adds the Win32 facility and the failure bit: 50 is
// 0x32, giving 0x80070032.
#define ERROR_NOT_SUPPORTED 50u
#endif
#ifndef ERROR_FILE_TOO_LARGE
#define ERROR_FILE_TOO_LARGE 223u
#endif
#ifndef ERROR_ARITHMETIC_OVERFLOW
// 534 is 0x216, so HRESULT_FROM_WIN32 turns it into 0x80070216, the same value as
// WINCODEC_ERR_VALUEOVERFLOW below. Code that compares results cannot tell the two apart.
#define ERROR_ARITHMETIC_OVERFLOW 534u
#endif

// The cast matters where long has 64 bits: there the bare literal is a positive number, and only
// narrowing it to the 32-bit HRESULT sets the sign that FAILED and SUCCEEDED test.
#define WINCODEC_ERR_WRONGSTATE ((HRESULT)0x88982F04L)
#define WINCODEC_ERR_VALUEOUTOFRANGE ((HRESULT)0x88982F05L)
#define WINCODEC_ERR_UNKNOWNIMAGEFORMAT ((HRESULT)0x88982F07L)
#define WINCODEC_ERR_UNSUPPORTEDVERSION ((HRESULT)0x88982F0BL)
// Belongs to objects made in two steps, such as converters, scalers and streams, when they are
// used before their Initialize call.
#define WINCODEC_ERR_NOTINITIALIZED ((HRESULT)0x88982F0CL)
#define WINCODEC_ERR_ALREADYLOCKED ((HRESULT)0x88982F0DL)
#define WINCODEC_ERR_PROPERTYNOTFOUND ((HRESULT)0x88982F40L)
#define WINCODEC_ERR_CODECNOTHUMBNAIL ((HRESULT)0x88982F44L)
// An image without a palette is an ordinary case for CopyPalette, so callers should expect this
// result for non-indexed formats.
#define WINCODEC_ERR_PALETTEUNAVAILABLE ((HRESULT)0x88982F45L)
#define WINCODEC_ERR_INTERNALERROR ((HRESULT)0x88982F48L)
#define WINCODEC_ERR_COMPONENTNOTFOUND ((HRESULT)0x88982F50L)
#define WINCODEC_ERR_IMAGESIZEOUTOFRANGE ((HRESULT)0x88982F51L)
#define WINCODEC_ERR_BADIMAGE ((HRESULT)0x88982F60L)
#define WINCODEC_ERR_BADHEADER ((HRESULT)0x88982F61L)
#define WINCODEC_ERR_FRAMEMISSING ((HRESULT)0x88982F62L)
#define WINCODEC_ERR_BADMETADATAHEADER ((HRESULT)0x88982F63L)
#define WINCODEC_ERR_BADSTREAMDATA ((HRESULT)0x88982F70L)
#define WINCODEC_ERR_STREAMREAD ((HRESULT)0x88982F72L)
#define WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT ((HRESULT)0x88982F80L)
#define WINCODEC_ERR_UNSUPPORTEDOPERATION ((HRESULT)0x88982F81L)
// The answer to a buffer that cannot hold the requested rows; see the size rule after
// IWICBitmapSource.
#define WINCODEC_ERR_INSUFFICIENTBUFFER ((HRESULT)0x88982F8CL)
// Unlike its neighbours this has the Win32 facility (0x8007) and not the imaging one (0x8898), so
// a test on the facility bits will not group it with them.
#define WINCODEC_ERR_VALUEOVERFLOW ((HRESULT)0x80070216L)

// GUIDs are constants here; on Windows they are link-time objects of the same value.
#define VRD_WIC_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    inline constexpr GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}
// Most native pixel formats share their first 15 bytes and differ in the last one. With 0x0f the
// result is 6fddc324-4e03-4bfe-b185-3d77768dc90f. A new last byte must not collide with one
// already in use, including 0x14, which is written out in full further down.
#define VRD_WIC_PIXEL_FORMAT(name, last) \
    VRD_WIC_GUID(name, 0x6fddc324, 0x4e03, 0x4bfe, 0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, last)

// Classes.
VRD_WIC_GUID(CLSID_WICImagingFactory, 0xcacaf262, 0x9370, 0x4615, 0xa1, 0x3b, 0x9f, 0x55, 0x39, 0xda, 0x4c,
             0x0a);
// Same value as CLSID_WICImagingFactory, so a class lookup needs only one comparison for both
// names.
VRD_WIC_GUID(CLSID_WICImagingFactory1, 0xcacaf262, 0x9370, 0x4615, 0xa1, 0x3b, 0x9f, 0x55, 0x39, 0xda, 0x4c,
             0x0a);
// A different class id from the two above; code that wants IWICImagingFactory2 asks for this one
// and commonly falls back to the first when creation fails.
VRD_WIC_GUID(CLSID_WICImagingFactory2, 0x317d06e8, 0x5f24, 0x433d, 0xbd, 0xf7, 0x79, 0xce, 0x68, 0xd8, 0xab,
             0xc2);

// Containers.
VRD_WIC_GUID(GUID_ContainerFormatBmp, 0x0af1d87e, 0xfcfe, 0x4188, 0xbd, 0xeb, 0xa7, 0x90, 0x64, 0x71, 0xcb,
             0xe3);
// Container ids work in both directions: GetContainerFormat reports one for an open image, and
// CreateDecoder takes one to pick a decoder before any data is seen.
VRD_WIC_GUID(GUID_ContainerFormatPng, 0x1b7cfaf4, 0x713f, 0x473c, 0xbb, 0xcd, 0x61, 0x37, 0x42, 0x5f, 0xae,
             0xaf);
VRD_WIC_GUID(GUID_ContainerFormatIco, 0xa3a860c4, 0x338f, 0x4c17, 0x91, 0x9a, 0xfb, 0xa4, 0xb5, 0x62, 0x8f,
             0x21);
VRD_WIC_GUID(GUID_ContainerFormatJpeg, 0x19e4a5aa, 0x5662, 0x4fc5, 0xa0, 0xc0, 0x17, 0x58, 0x02, 0x8e, 0x10,
             0x57);
VRD_WIC_GUID(GUID_ContainerFormatTiff, 0x163bcc30, 0xe2e9, 0x4f0b, 0x96, 0x1d, 0xa3, 0xe9, 0xfd, 0xb7, 0x88,
             0xa3);
VRD_WIC_GUID(GUID_ContainerFormatGif, 0x1f8a5601, 0x7d4d, 0x4cbd, 0x9c, 0x82, 0x1b, 0xc8, 0xd4, 0xee, 0xb9,
             0xa5);
VRD_WIC_GUID(GUID_ContainerFormatWmp, 0x57a37caa, 0x367a, 0x4540, 0x91, 0x6b, 0xf1, 0x83, 0xc5, 0x09, 0x3a,
             0x4b);
VRD_WIC_GUID(GUID_ContainerFormatDds, 0x9967cb95, 0x2e85, 0x4ac8, 0x8c, 0xa2, 0x83, 0xd7, 0xcc, 0xd4, 0x25,
             0xc9);
VRD_WIC_GUID(GUID_ContainerFormatHeif, 0xe1e62521, 0x6787, 0x405b, 0xa3, 0x39, 0x50, 0x07, 0x15, 0xb5, 0x76,
             0x3f);
VRD_WIC_GUID(GUID_ContainerFormatWebp, 0xe094b0e2, 0x67f2, 0x45b3, 0xb0, 0xea, 0x11, 0x53, 0x37, 0xca, 0x7c,
             0xf3);

// Pixel formats.
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormatDontCare, 0x00);
// Equal to DontCare, all the way to the last byte, so a table keyed by format can hold only one of
// them.
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormatUndefined, 0x00);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat1bppIndexed, 0x01);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat2bppIndexed, 0x02);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat4bppIndexed, 0x03);
// Indexed pixels are palette positions and not colours. A reader must also fetch the palette with
// CopyPalette, or convert to a direct colour format first.
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat8bppIndexed, 0x04);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormatBlackWhite, 0x05);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat2bppGray, 0x06);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat4bppGray, 0x07);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat8bppGray, 0x08);
// Not part of the shared family, so it needs its full GUID; matching on the common prefix would
// miss this and the other long-form entries.
VRD_WIC_GUID(GUID_WICPixelFormat8bppAlpha, 0xe6cd0116, 0xeeba, 0x4161, 0xaa, 0x85, 0x27, 0xdd, 0x9f, 0xb3,
             0xa8, 0x95);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat16bppBGR555, 0x09);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat16bppBGR565, 0x0a);
VRD_WIC_GUID(GUID_WICPixelFormat16bppBGRA5551, 0x05ec7c2b, 0xf1e6, 0x4961, 0xad, 0x46, 0xe1, 0xcc, 0x81, 0x0a,
             0x87, 0xd2);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat16bppGray, 0x0b);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat24bppBGR, 0x0c);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat24bppRGB, 0x0d);
// Four bytes per pixel like BGRA, but the fourth carries no alpha and should not be read as
// opacity.
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat32bppBGR, 0x0e);
// Channel names run in memory order, blue at the lowest address. Copying these bytes into an RGBA
// target without a swap exchanges red and blue.
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat32bppBGRA, 0x0f);
// The P means colour is already multiplied by alpha: red 200 at alpha 128 is stored as 200 * 128 /
// 255, about 100. Treating it as plain BGRA darkens translucent edges.
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat32bppPBGRA, 0x10);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat32bppGrayFloat, 0x11);
VRD_WIC_GUID(GUID_WICPixelFormat32bppRGB, 0xd98c6b95, 0x3efe, 0x47d6, 0xbb, 0x25, 0xeb, 0x17, 0x48, 0xab,
             0x0c, 0xf1);
VRD_WIC_GUID(GUID_WICPixelFormat32bppRGBA, 0xf5c7ad2d, 0x6a8d, 0x43dd, 0xa7, 0xa8, 0xa2, 0x99, 0x35, 0x26,
             0x1a, 0xe9);
VRD_WIC_GUID(GUID_WICPixelFormat32bppPRGBA, 0x3cc4a650, 0xa527, 0x4d37, 0xa9, 0x16, 0x31, 0x42, 0xc7, 0xeb,
             0xed, 0xba);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat48bppRGB, 0x15);
VRD_WIC_GUID(GUID_WICPixelFormat48bppBGR, 0xe605a384, 0xb468, 0x46ce, 0xbb, 0x2e, 0x36, 0xf1, 0x80, 0xe6,
             0x43, 0x13);
// Three colour channels in a 64-bit pixel, so 16 bits are padding; 48bppRGB has the same channels
// with no padding. Row sizes must come from the bits per pixel, not from the channel count.
VRD_WIC_GUID(GUID_WICPixelFormat64bppRGB, 0xa1182111, 0x186d, 0x4d42, 0xbc, 0x6a, 0x9c, 0x83, 0x03, 0xa8,
             0xdf, 0xf9);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat64bppRGBA, 0x16);
VRD_WIC_GUID(GUID_WICPixelFormat64bppBGRA, 0x1562ff7c, 0xd352, 0x46f9, 0x97, 0x9e, 0x42, 0x97, 0x6b, 0x79,
             0x22, 0x46);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat64bppPRGBA, 0x17);
VRD_WIC_GUID(GUID_WICPixelFormat64bppPBGRA, 0x8c518e8e, 0xa4ec, 0x468b, 0xae, 0x70, 0xc9, 0xa3, 0x5a, 0x9c,
             0x55, 0x30);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat16bppGrayFixedPoint, 0x13);
// Written out in full, yet it has the shared prefix and ends in 0x14, so it is in the same family
// as the short entries.
VRD_WIC_GUID(GUID_WICPixelFormat32bppBGR101010, 0x6fddc324, 0x4e03, 0x4bfe, 0xb1, 0x85, 0x3d, 0x77, 0x76,
             0x8d, 0xc9, 0x14);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat48bppRGBFixedPoint, 0x12);
VRD_WIC_GUID(GUID_WICPixelFormat48bppBGRFixedPoint, 0x49ca140e, 0xcab6, 0x493b, 0x9d, 0xdf, 0x60, 0x18, 0x7c,
             0x37, 0x53, 0x2a);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat96bppRGBFixedPoint, 0x18);
VRD_WIC_GUID(GUID_WICPixelFormat96bppRGBFloat, 0xe3fed78f, 0xe8db, 0x4acf, 0x84, 0xc1, 0xe9, 0x7f, 0x61, 0x36,
             0xb3, 0x27);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat128bppRGBAFloat, 0x19);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat128bppPRGBAFloat, 0x1a);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat128bppRGBFloat, 0x1b);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat32bppCMYK, 0x1c);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat64bppRGBAFixedPoint, 0x1d);
VRD_WIC_GUID(GUID_WICPixelFormat64bppBGRAFixedPoint, 0x356de33c, 0x54d2, 0x4a23, 0xbb, 0x04, 0x9b, 0x7b, 0xf9,
             0xb1, 0xd4, 0x2d);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat64bppRGBFixedPoint, 0x40);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat128bppRGBAFixedPoint, 0x1e);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat128bppRGBFixedPoint, 0x41);
// Half means 16-bit floating point. 64bppRGBA has the same size per pixel but holds integers, so
// equal sizes do not make the two interchangeable.
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat64bppRGBAHalf, 0x3a);
VRD_WIC_GUID(GUID_WICPixelFormat64bppPRGBAHalf, 0x58ad26c2, 0xc623, 0x4d9d, 0xb3, 0x20, 0x38, 0x7e, 0x49,
             0xf8, 0xc4, 0x42);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat64bppRGBHalf, 0x42);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat48bppRGBHalf, 0x3b);
// Three 8-bit mantissas share one 8-bit exponent, so the fourth byte is not alpha and the channels
// cannot be filtered as plain bytes.
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat32bppRGBE, 0x3d);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat16bppGrayHalf, 0x3e);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat32bppGrayFixedPoint, 0x3f);
VRD_WIC_GUID(GUID_WICPixelFormat32bppRGBA1010102, 0x25238d72, 0xfcf9, 0x4522, 0xb5, 0x14, 0x55, 0x78, 0xe5,
             0xad, 0x55, 0xe0);
VRD_WIC_GUID(GUID_WICPixelFormat32bppRGBA1010102XR, 0x00de6b9a, 0xc101, 0x434b, 0xb5, 0x02, 0xd0, 0x16, 0x5e,
             0xe1, 0x12, 0x2c);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat64bppCMYK, 0x1f);
// Five 8-bit channels make 5 bytes per pixel, so code that assumes a power-of-two pixel size fails
// here: a row of 10 pixels takes 50 bytes.
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat40bppCMYKAlpha, 0x2c);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat80bppCMYKAlpha, 0x2d);
VRD_WIC_PIXEL_FORMAT(GUID_WICPixelFormat24bpp3Channels, 0x20);

// These names are needed ahead of the definitions because the interfaces refer to each other:
// IWICPalette takes an IWICBitmapSource, whose CopyPalette takes an IWICPalette.
interface IWICPalette;
interface IWICBitmapSource;
interface IWICBitmap;
interface IWICBitmapLock;
interface IWICBitmapDecoder;
interface IWICBitmapFrameDecode;
interface IWICFormatConverter;
interface IWICBitmapScaler;
interface IWICMetadataQueryReader;
interface IWICComponentInfo;
interface IWICStream;
// Interfaces named by methods this platform does not implement; never defined here.
interface IWICBitmapEncoder;
// An incomplete type is enough for a pointer parameter, so the methods that mention it keep their
// signature and their place in the vtable. Calling through such a pointer, even Release, does not
// compile.
interface IWICBitmapDecoderInfo;
interface IWICBitmapClipper;
interface IWICBitmapFlipRotator;
interface IWICColorContext;
interface IWICColorTransform;
interface IWICFastMetadataEncoder;
interface IWICMetadataQueryWriter;
interface IWICImageEncoder;
interface ID2D1Device;
// All three handles are plain void pointers here, so the compiler will not notice a bitmap and a
// palette passed in the wrong order.
typedef void* HBITMAP;
typedef void* HPALETTE;
typedef void* HICON;

// The Initialize methods are alternative ways to fill the palette, and one of them must succeed
// before the getters have anything to report. GetColors takes the capacity of the caller's array
// and returns the number written, so call GetColorCount first to size it.
MIDL_INTERFACE("00000040-a8f2-4877-ba0a-fd2b6645fb94")
IWICPalette : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE InitializePredefined(WICBitmapPaletteType type,
                                                           BOOL addTransparent) = 0;
    virtual HRESULT STDMETHODCALLTYPE InitializeCustom(WICColor * colors, UINT count) = 0;
    virtual HRESULT STDMETHODCALLTYPE InitializeFromBitmap(IWICBitmapSource * surface, UINT count,
                                                           BOOL addTransparent) = 0;
    virtual HRESULT STDMETHODCALLTYPE InitializeFromPalette(IWICPalette * palette) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetType(WICBitmapPaletteType * type) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetColorCount(UINT * count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetColors(UINT count, WICColor * colors, UINT * actual) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsBlackWhite(BOOL * result) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsGrayscale(BOOL * result) = 0;
    virtual HRESULT STDMETHODCALLTYPE HasAlpha(BOOL * result) = 0;
};
// Binds the id to the type so that __uuidof can find it. The bytes must match the string in
// MIDL_INTERFACE above; the compiler does not compare them, and a mismatch would make
// QueryInterface ask for the wrong id. The same holds for each such line below.
__CRT_UUID_DECL(IWICPalette, 0x00000040, 0xa8f2, 0x4877, 0xba, 0x0a, 0xfd, 0x2b, 0x66, 0x45, 0xfb, 0x94)

MIDL_INTERFACE("00000120-a8f2-4877-ba0a-fd2b6645fb94")
IWICBitmapSource : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetSize(UINT * width, UINT * height) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPixelFormat(WICPixelFormatGUID * format) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetResolution(double* dpiX, double* dpiY) = 0;
    virtual HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette * palette) = 0;
    virtual HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT stride, UINT bufferSize,
                                                 BYTE* buffer) = 0;
};
// For CopyPixels a row needs (width * bitsPerPixel + 7) / 8 bytes, and stride must be at least
// that: 100 pixels at 24 bits need 300 bytes, so 50 rows take 15000. A null rectangle means the
// whole image. Work out the size in 64 bits, since 32768 x 32768 at 32 bits is exactly 2^32 bytes
// and wraps to 0 in a UINT.
__CRT_UUID_DECL(IWICBitmapSource, 0x00000120, 0xa8f2, 0x4877, 0xba, 0x0a, 0xfd, 0x2b, 0x66, 0x45, 0xfb, 0x94)

MIDL_INTERFACE("00000123-a8f2-4877-ba0a-fd2b6645fb94")
IWICBitmapLock : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetSize(UINT * width, UINT * height) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStride(UINT * stride) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDataPointer(UINT * size, WICInProcPointer * data) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPixelFormat(WICPixelFormatGUID * format) = 0;
};
// There is no unlock method: releasing the lock object ends the access, and the data pointer must
// not be used afterwards. Step between rows by GetStride, which may exceed the bytes a row needs.
__CRT_UUID_DECL(IWICBitmapLock, 0x00000123, 0xa8f2, 0x4877, 0xba, 0x0a, 0xfd, 0x2b, 0x66, 0x45, 0xfb, 0x94)

MIDL_INTERFACE("00000121-a8f2-4877-ba0a-fd2b6645fb94")
IWICBitmap : public IWICBitmapSource {
    virtual HRESULT STDMETHODCALLTYPE Lock(const WICRect* rect, DWORD flags, IWICBitmapLock** lock) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPalette(IWICPalette * palette) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetResolution(double dpiX, double dpiY) = 0;
};
// With three IUnknown methods and five from IWICBitmapSource ahead of it, Lock is in vtable slot
// 8, counting from 0. Adding a method to the base would move it and break binaries built against
// the old layout.
__CRT_UUID_DECL(IWICBitmap, 0x00000121, 0xa8f2, 0x4877, 0xba, 0x0a, 0xfd, 0x2b, 0x66, 0x45, 0xfb, 0x94)

MIDL_INTERFACE("30989668-e1c9-4597-b395-458eedb808df")
IWICMetadataQueryReader : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetContainerFormat(GUID * format) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLocation(UINT maxLength, WCHAR * namespaceName,
                                                  UINT * actualLength) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMetadataByName(LPCWSTR name, PROPVARIANT * value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetEnumerator(IEnumString * *names) = 0;
};
// The caller initialises the PROPVARIANT before GetMetadataByName and clears it afterwards,
// because the value may own a string or array. Check its type tag before reading a member, as the
// type depends on the item queried.
__CRT_UUID_DECL(IWICMetadataQueryReader, 0x30989668, 0xe1c9, 0x4597, 0xb3, 0x95, 0x45, 0x8e, 0xed, 0xb8, 0x08,
                0xdf)

MIDL_INTERFACE("3b16811b-6a43-4ec9-a813-3d930c13b940")
IWICBitmapFrameDecode : public IWICBitmapSource {
    virtual HRESULT STDMETHODCALLTYPE GetMetadataQueryReader(IWICMetadataQueryReader * *reader) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetColorContexts(UINT count, IWICColorContext * *contexts,
                                                       UINT * actual) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetThumbnail(IWICBitmapSource * *thumbnail) = 0;
};
// Since a frame derives from IWICBitmapSource, it can be passed straight to a converter or scaler.
// Metadata and thumbnails are optional in many image files, so a failure from those getters need
// not mean that the pixels are unreadable.
__CRT_UUID_DECL(IWICBitmapFrameDecode, 0x3b16811b, 0x6a43, 0x4ec9, 0xa8, 0x13, 0x3d, 0x93, 0x0c, 0x13, 0xb9,
                0x40)

MIDL_INTERFACE("9edde9e7-8dee-47ea-99df-e6faf2ed44bf")
IWICBitmapDecoder : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryCapability(IStream * stream, DWORD * capability) = 0;
    virtual HRESULT STDMETHODCALLTYPE Initialize(IStream * stream, WICDecodeOptions options) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetContainerFormat(GUID * format) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDecoderInfo(IWICBitmapDecoderInfo * *info) = 0;
    virtual HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette * palette) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMetadataQueryReader(IWICMetadataQueryReader * *reader) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPreview(IWICBitmapSource * *preview) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetColorContexts(UINT count, IWICColorContext * *contexts,
                                                       UINT * actual) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetThumbnail(IWICBitmapSource * *thumbnail) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFrameCount(UINT * count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFrame(UINT index, IWICBitmapFrameDecode * *frame) = 0;
};
// Frame indexes start at 0, so the last valid one is GetFrameCount minus 1. A decoder from
// CreateDecoder still needs Initialize with a stream, while the CreateDecoderFrom methods return
// one already bound to its input.
__CRT_UUID_DECL(IWICBitmapDecoder, 0x9edde9e7, 0x8dee, 0x47ea, 0x99, 0xdf, 0xe6, 0xfa, 0xf2, 0xed, 0x44, 0xbf)

MIDL_INTERFACE("00000301-a8f2-4877-ba0a-fd2b6645fb94")
IWICFormatConverter : public IWICBitmapSource {
    virtual HRESULT STDMETHODCALLTYPE Initialize(
        IWICBitmapSource * source, REFWICPixelFormatGUID destination, WICBitmapDitherType dither,
        IWICPalette * palette, double alphaThresholdPercent, WICBitmapPaletteType paletteType) = 0;
    virtual HRESULT STDMETHODCALLTYPE CanConvert(REFWICPixelFormatGUID source,
                                                 REFWICPixelFormatGUID destination, BOOL * canConvert) = 0;
};
// Call Initialize before using the inherited source methods, which then describe the converted
// image and not the input. CanConvert can be asked first, to choose another target format. The
// palette and alpha threshold matter for indexed targets; for direct colour, callers usually pass
// null, 0 and the Custom palette type.
__CRT_UUID_DECL(IWICFormatConverter, 0x00000301, 0xa8f2, 0x4877, 0xba, 0x0a, 0xfd, 0x2b, 0x66, 0x45, 0xfb,
                0x94)

MIDL_INTERFACE("00000302-a8f2-4877-ba0a-fd2b6645fb94")
IWICBitmapScaler : public IWICBitmapSource {
    virtual HRESULT STDMETHODCALLTYPE Initialize(IWICBitmapSource * source, UINT width, UINT height,
                                                 WICBitmapInterpolationMode mode) = 0;
};
// After Initialize, GetSize reports the new size. Width and height are taken separately, so
// keeping the proportions is up to the caller: fitting 4000 x 3000 into a width of 1024 needs a
// height of 3000 * 1024 / 4000 = 768.
__CRT_UUID_DECL(IWICBitmapScaler, 0x00000302, 0xa8f2, 0x4877, 0xba, 0x0a, 0xfd, 0x2b, 0x66, 0x45, 0xfb, 0x94)

MIDL_INTERFACE("23bc3f0a-698b-4357-886b-f24d50671334")
IWICComponentInfo : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetComponentType(WICComponentType * type) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCLSID(CLSID * clsid) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSigningStatus(DWORD * status) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAuthor(UINT size, WCHAR * author, UINT * actual) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVendorGUID(GUID * vendor) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVersion(UINT size, WCHAR * version, UINT * actual) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSpecVersion(UINT size, WCHAR * version, UINT * actual) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFriendlyName(UINT size, WCHAR * name, UINT * actual) = 0;
};
// The text getters take a capacity in characters, not bytes, and report the length through the
// last parameter. Callers can ask for the length first, allocate, then call again.
__CRT_UUID_DECL(IWICComponentInfo, 0x23bc3f0a, 0x698b, 0x4357, 0x88, 0x6b, 0xf2, 0x4d, 0x50, 0x67, 0x13, 0x34)

MIDL_INTERFACE("e8eda601-3d48-431a-ab44-69059be88bbe")
IWICPixelFormatInfo : public IWICComponentInfo {
    virtual HRESULT STDMETHODCALLTYPE GetFormatGUID(GUID * format) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetColorContext(IWICColorContext * *context) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBitsPerPixel(UINT * bitsPerPixel) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetChannelCount(UINT * channels) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetChannelMask(UINT channel, UINT size, BYTE * mask, UINT * actual) = 0;
};
// Reached by passing a pixel format GUID to CreateComponentInfo and querying the result for this
// interface. GetBitsPerPixel gives the number for the row size formula; rounding up matters below
// 8 bits, as 10 pixels at 1 bit need (10 + 7) / 8 = 2 bytes.
__CRT_UUID_DECL(IWICPixelFormatInfo, 0xe8eda601, 0x3d48, 0x431a, 0xab, 0x44, 0x69, 0x05, 0x9b, 0xe8, 0x8b,
                0xbe)

MIDL_INTERFACE("a9db33a2-af5f-43c7-b679-74f5984b5aa4")
IWICPixelFormatInfo2 : public IWICPixelFormatInfo {
    virtual HRESULT STDMETHODCALLTYPE SupportsTransparency(BOOL * supports) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNumericRepresentation(WICPixelFormatNumericRepresentation *
                                                               numeric) = 0;
};
// Query for this separately from IWICPixelFormatInfo and handle failure. Its two methods follow
// the 16 slots of the base chain (3 + 8 + 5), so they are slots 16 and 17.
__CRT_UUID_DECL(IWICPixelFormatInfo2, 0xa9db33a2, 0xaf5f, 0x43c7, 0xb6, 0x79, 0x74, 0xf5, 0x98, 0x4b, 0x5a,
                0xa4)

MIDL_INTERFACE("135ff860-22b7-4ddf-b0f6-218f4f299a43")
IWICStream : public IStream {
    virtual HRESULT STDMETHODCALLTYPE InitializeFromIStream(IStream * stream) = 0;
    virtual HRESULT STDMETHODCALLTYPE InitializeFromFilename(LPCWSTR fileName, DWORD access) = 0;
    virtual HRESULT STDMETHODCALLTYPE InitializeFromMemory(WICInProcPointer memory, DWORD size) = 0;
    virtual HRESULT STDMETHODCALLTYPE InitializeFromIStreamRegion(IStream * stream, ULARGE_INTEGER offset,
                                                                  ULARGE_INTEGER maxSize) = 0;
};
// One Initialize method must succeed before the inherited IStream methods are used.
// InitializeFromMemory works on the caller's buffer, which has to outlive the stream and anything
// decoding from it. Its size is a DWORD, so a larger size_t must be range-checked before the cast.
__CRT_UUID_DECL(IWICStream, 0x135ff860, 0x22b7, 0x4ddf, 0xb0, 0xf6, 0x21, 0x8f, 0x4f, 0x29, 0x9a, 0x43)

MIDL_INTERFACE("ec5ec8a9-c395-4314-9c77-54d7a935ff70")
IWICImagingFactory : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateDecoderFromFilename(LPCWSTR fileName, const GUID* vendor,
                                                                DWORD access, WICDecodeOptions options,
                                                                IWICBitmapDecoder** decoder) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateDecoderFromStream(
        IStream * stream, const GUID* vendor, WICDecodeOptions options, IWICBitmapDecoder** decoder) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateDecoderFromFileHandle(
        ULONG_PTR file, const GUID* vendor, WICDecodeOptions options, IWICBitmapDecoder** decoder) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateComponentInfo(REFCLSID component, IWICComponentInfo * *info) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateDecoder(REFGUID container, const GUID* vendor,
                                                    IWICBitmapDecoder** decoder) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEncoder(REFGUID container, const GUID* vendor,
                                                    IWICBitmapEncoder** encoder) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreatePalette(IWICPalette * *palette) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateFormatConverter(IWICFormatConverter * *converter) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateBitmapScaler(IWICBitmapScaler * *scaler) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateBitmapClipper(IWICBitmapClipper * *clipper) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateBitmapFlipRotator(IWICBitmapFlipRotator * *flipRotator) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateStream(IWICStream * *stream) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateColorContext(IWICColorContext * *context) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateColorTransformer(IWICColorTransform * *transform) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateBitmap(UINT width, UINT height, REFWICPixelFormatGUID format,
                                                   WICBitmapCreateCacheOption option,
                                                   IWICBitmap * *bitmap) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateBitmapFromSource(
        IWICBitmapSource * source, WICBitmapCreateCacheOption option, IWICBitmap * *bitmap) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateBitmapFromSourceRect(
        IWICBitmapSource * source, UINT x, UINT y, UINT width, UINT height, IWICBitmap * *bitmap) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateBitmapFromMemory(
        UINT width, UINT height, REFWICPixelFormatGUID format, UINT stride, UINT bufferSize, BYTE * buffer,
        IWICBitmap * *bitmap) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateBitmapFromHBITMAP(
        HBITMAP bitmap, HPALETTE palette, WICBitmapAlphaChannelOption options, IWICBitmap * *result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateBitmapFromHICON(HICON icon, IWICBitmap * *bitmap) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateComponentEnumerator(DWORD types, DWORD options,
                                                                IEnumUnknown * *enumerator) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateFastMetadataEncoderFromDecoder(
        IWICBitmapDecoder * decoder, IWICFastMetadataEncoder * *encoder) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateFastMetadataEncoderFromFrameDecode(
        IWICBitmapFrameDecode * frame, IWICFastMetadataEncoder * *encoder) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateQueryWriter(REFGUID metadataFormat, const GUID* vendor,
                                                        IWICMetadataQueryWriter** writer) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateQueryWriterFromReader(
        IWICMetadataQueryReader * reader, const GUID* vendor, IWICMetadataQueryWriter** writer) = 0;
};
// Methods that a platform does not support still have to be declared and overridden, because each
// one holds a vtable slot for those after it. Adding, removing or reordering one, or adding a
// virtual destructor, shifts later calls onto the wrong function. A null vendor means no
// preference.
__CRT_UUID_DECL(IWICImagingFactory, 0xec5ec8a9, 0xc395, 0x4314, 0x9c, 0x77, 0x54, 0xd7, 0xa9, 0x35, 0xff,
                0x70)

MIDL_INTERFACE("7b816b45-1996-4476-b132-de9e247c8af0")
IWICImagingFactory2 : public IWICImagingFactory {
    virtual HRESULT STDMETHODCALLTYPE CreateImageEncoder(ID2D1Device * device,
                                                         IWICImageEncoder * *encoder) = 0;
};
// The base has 3 + 25 methods, so CreateImageEncoder takes slot 28 and a pointer to this interface
// also works as an IWICImagingFactory.
__CRT_UUID_DECL(IWICImagingFactory2, 0x7b816b45, 0x1996, 0x4476, 0xb1, 0x32, 0xde, 0x9e, 0x24, 0x7c, 0x8a,
                0xf0)

// Interface ids as named constants, for code that passes IID_IWIC... rather than __uuidof.
VRD_WIC_GUID(IID_IWICImagingFactory, 0xec5ec8a9, 0xc395, 0x4314, 0x9c, 0x77, 0x54, 0xd7, 0xa9, 0x35, 0xff,
             0x70);
// Repeats the value given to __CRT_UUID_DECL above, so a change to one must be made in both, or
// __uuidof and the named constant would ask for different interfaces.
VRD_WIC_GUID(IID_IWICImagingFactory2, 0x7b816b45, 0x1996, 0x4476, 0xb1, 0x32, 0xde, 0x9e, 0x24, 0x7c, 0x8a,
             0xf0);
VRD_WIC_GUID(IID_IWICPixelFormatInfo, 0xe8eda601, 0x3d48, 0x431a, 0xab, 0x44, 0x69, 0x05, 0x9b, 0xe8, 0x8b,
             0xbe);
