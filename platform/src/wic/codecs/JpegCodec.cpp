// JPEG through libjpeg(-turbo). Grey files give 8bppGray, colour files 24bppBGR (libjpeg-turbo writes
// BGR directly), CMYK/YCCK files 32bppCMYK (Adobe files store CMYK inverted; it is turned back).
// libjpeg reports errors by calling error_exit, which must not return: it jumps back to the one
// setjmp in Guarded(), the only frame between us and the library, which holds no C++ objects. A file
// that ends early only draws a warning from libjpeg (it pads with grey); here it is an error.
#include "wic/codecs/Codecs.h"
#include "wic/codecs/CodecErrors.h"
#include "wic/codecs/SingleFrameContainer.h"
#include "wic/ColorSpaceTags.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

// jmorecfg.h would declare INT32 as long, clashing with the Windows type; XMD_H keeps it out.
#define XMD_H
#include <jpeglib.h>
#include <jerror.h>

namespace sw::wic {
namespace {

struct ErrorState {
    jpeg_error_mgr manager;  // first, so libjpeg's pointer to it is a pointer to us
    std::jmp_buf jump;
    HRESULT result;
};

[[noreturn]] void ErrorExit(j_common_ptr info) {
    auto* state = reinterpret_cast<ErrorState*>(info->err);
    switch (info->err->msg_code) {
        case JERR_OUT_OF_MEMORY:
            state->result = E_OUTOFMEMORY;
            break;
        case JERR_INPUT_EMPTY:
        case JERR_INPUT_EOF:
            state->result = WINCODEC_ERR_STREAMREAD;
            break;
        case JERR_NO_SOI:
        case JERR_SOF_UNSUPPORTED:
        case JERR_BAD_PRECISION:
        case JERR_IMAGE_TOO_BIG:
        case JERR_EMPTY_IMAGE:
        case JERR_BAD_COMPONENT_ID:
        case JERR_BAD_LENGTH:
        case JERR_SOF_DUPLICATE:
        case JERR_SOF_NO_SOS:
        case JERR_NO_IMAGE:
            state->result = WINCODEC_ERR_BADHEADER;
            break;
        default:
            state->result = WINCODEC_ERR_BADIMAGE;
            break;
    }
    std::longjmp(state->jump, 1);
}

void EmitMessage(j_common_ptr info, int level) {
    // Level -1 is a warning; running out of data is the one that makes the picture wrong.
    if (level == -1 && info->err->msg_code == JWRN_JPEG_EOF) {
        auto* state = reinterpret_cast<ErrorState*>(info->err);
        state->result = WINCODEC_ERR_STREAMREAD;
        std::longjmp(state->jump, 1);
    }
}

void OutputMessage(j_common_ptr) {}

// One libjpeg decompressor with its error state.
class Decompressor {
  public:
    Decompressor() {
        m_info.err = jpeg_std_error(&m_error.manager);
        m_error.manager.error_exit = &ErrorExit;
        m_error.manager.emit_message = &EmitMessage;
        m_error.manager.output_message = &OutputMessage;
    }
    ~Decompressor() {
        if (m_created)
            jpeg_destroy_decompress(&m_info);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    jpeg_decompress_struct* Info() { return &m_info; }

    // Runs `step`, which calls libjpeg only, turning a libjpeg error into its status.
    template <typename Step>
    HRESULT Guarded(Step&& step) {
        if (setjmp(m_error.jump))
            return m_error.result;
        step(&m_info);
        return S_OK;
    }

    HRESULT ReadHeader(const ByteBlock& bytes) {
        m_created = true;
        return Guarded([&bytes](jpeg_decompress_struct* info) {
            jpeg_create_decompress(info);
            jpeg_mem_src(info, bytes.Data(), static_cast<unsigned long>(bytes.Size()));
            jpeg_save_markers(info, JPEG_APP0 + 1, 0xFFFF);
            jpeg_read_header(info, TRUE);
        });
    }

  private:
    jpeg_decompress_struct m_info{};
    ErrorState m_error{};
    bool m_created = false;
};

struct JpegShape {
    UINT width = 0;
    UINT height = 0;
    GUID format = GUID_WICPixelFormatUndefined;
    J_COLOR_SPACE output = JCS_UNKNOWN;
    bool invertCmyk = false;
    MetadataTable metadata;
};

void ChooseOutput(jpeg_decompress_struct* info, JpegShape* shape) {
    switch (info->jpeg_color_space) {
        case JCS_GRAYSCALE:
            shape->format = GUID_WICPixelFormat8bppGray;
            shape->output = JCS_GRAYSCALE;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            shape->format = GUID_WICPixelFormat32bppCMYK;
            shape->output = JCS_CMYK;
            shape->invertCmyk = info->saw_Adobe_marker;
            break;
        default:
            shape->format = GUID_WICPixelFormat24bppBGR;
            shape->output = JCS_EXT_BGR;
            break;
    }
}

void ReadMetadata(jpeg_decompress_struct* info, MetadataTable* table) {
    static const char kExif[] = "Exif\0\0";
    static const char kXmp[] = "http://ns.adobe.com/xap/1.0/";
    std::optional<uint16_t> exif, xmp;
    for (jpeg_saved_marker_ptr m = info->marker_list; m; m = m->next) {
        if (m->marker != JPEG_APP0 + 1)
            continue;
        if (!exif && m->data_length > 6 && std::memcmp(m->data, kExif, 6) == 0)
            exif = ExifColorSpace(m->data + 6, m->data_length - 6);
        else if (!xmp && m->data_length > sizeof kXmp && std::memcmp(m->data, kXmp, sizeof kXmp) == 0)
            xmp = XmpColorSpace(reinterpret_cast<const char*>(m->data) + sizeof kXmp,
                                m->data_length - sizeof kXmp);
    }
    table->container = GUID_ContainerFormatJpeg;
    AddColorSpace(table, L"/app1/ifd/exif/{ushort=40961}", exif, xmp);
}

HRESULT ReadShape(const ByteBlock& bytes, JpegShape* shape) {
    Decompressor decoder;
    HRESULT hr = decoder.ReadHeader(bytes);
    if (FAILED(hr))
        return hr;
    jpeg_decompress_struct* info = decoder.Info();
    shape->width = info->image_width;
    shape->height = info->image_height;
    ChooseOutput(info, shape);
    ReadMetadata(info, &shape->metadata);
    return S_OK;
}

class JpegRows final : public SequentialFrameSource {
  public:
    JpegRows(std::shared_ptr<const ByteBlock> bytes, JpegShape shape)
        : m_bytes(std::move(bytes)), m_shape(std::move(shape)) {}
    HRESULT Init() { return SetInfo(m_shape.width, m_shape.height, m_shape.format); }
    const MetadataTable* Metadata() const override { return &m_shape.metadata; }

  private:
    HRESULT Restart() override {
        m_decoder = std::make_unique<Decompressor>();
        HRESULT hr = m_decoder->ReadHeader(*m_bytes);
        if (FAILED(hr))
            return hr;
        const J_COLOR_SPACE output = m_shape.output;
        return m_decoder->Guarded([output](jpeg_decompress_struct* info) {
            info->out_color_space = output;
            jpeg_start_decompress(info);
        });
    }
    HRESULT DecodeNextRow(BYTE* row) override {
        JSAMPROW rows[1] = {row};
        HRESULT hr =
            m_decoder->Guarded([&rows](jpeg_decompress_struct* info) { jpeg_read_scanlines(info, rows, 1); });
        if (FAILED(hr))
            return hr;
        if (m_shape.invertCmyk) {
            for (UINT i = 0; i < RowBytes(); ++i) row[i] = static_cast<BYTE>(255 - row[i]);
        }
        return S_OK;
    }

    std::shared_ptr<const ByteBlock> m_bytes;
    JpegShape m_shape;
    std::unique_ptr<Decompressor> m_decoder;
};

}  // namespace

HRESULT OpenJpeg(std::shared_ptr<const ByteBlock> bytes, std::unique_ptr<ContainerSource>* container) {
    auto maker = [bytes = std::move(bytes)](std::unique_ptr<FrameSource>* frame) -> HRESULT {
        JpegShape shape;
        HRESULT hr = ReadShape(*bytes, &shape);
        if (FAILED(hr))
            return hr;
        return MakeFrame<JpegRows>(frame, bytes, std::move(shape));
    };
    return SingleFrameContainer::Open(GUID_ContainerFormatJpeg, std::move(maker), container);
}

}  // namespace sw::wic
