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
        info_.err = jpeg_std_error(&error_.manager);
        error_.manager.error_exit = &ErrorExit;
        error_.manager.emit_message = &EmitMessage;
        error_.manager.output_message = &OutputMessage;
    }
    ~Decompressor() {
        if (created_)
            jpeg_destroy_decompress(&info_);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    jpeg_decompress_struct* Info() { return &info_; }

    // Runs `step`, which calls libjpeg only, turning a libjpeg error into its status.
    template <typename Step>
    HRESULT Guarded(Step&& step) {
        if (setjmp(error_.jump))
            return error_.result;
        step(&info_);
        return S_OK;
    }

    HRESULT ReadHeader(const ByteBlock& bytes) {
        created_ = true;
        return Guarded([&bytes](jpeg_decompress_struct* info) {
            jpeg_create_decompress(info);
            jpeg_mem_src(info, bytes.Data(), static_cast<unsigned long>(bytes.Size()));
            jpeg_save_markers(info, JPEG_APP0 + 1, 0xFFFF);
            jpeg_read_header(info, TRUE);
        });
    }

  private:
    jpeg_decompress_struct info_{};
    ErrorState error_{};
    bool created_ = false;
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
        : bytes_(std::move(bytes)), shape_(std::move(shape)) {}
    HRESULT Init() { return SetInfo(shape_.width, shape_.height, shape_.format); }
    const MetadataTable* Metadata() const override { return &shape_.metadata; }

  private:
    HRESULT Restart() override {
        decoder_ = std::make_unique<Decompressor>();
        HRESULT hr = decoder_->ReadHeader(*bytes_);
        if (FAILED(hr))
            return hr;
        const J_COLOR_SPACE output = shape_.output;
        return decoder_->Guarded([output](jpeg_decompress_struct* info) {
            info->out_color_space = output;
            jpeg_start_decompress(info);
        });
    }
    HRESULT DecodeNextRow(BYTE* row) override {
        JSAMPROW rows[1] = {row};
        HRESULT hr =
            decoder_->Guarded([&rows](jpeg_decompress_struct* info) { jpeg_read_scanlines(info, rows, 1); });
        if (FAILED(hr))
            return hr;
        if (shape_.invertCmyk) {
            for (UINT i = 0; i < RowBytes(); ++i) row[i] = static_cast<BYTE>(255 - row[i]);
        }
        return S_OK;
    }

    std::shared_ptr<const ByteBlock> bytes_;
    JpegShape shape_;
    std::unique_ptr<Decompressor> decoder_;
};

}  // namespace

HRESULT OpenJpeg(std::shared_ptr<const ByteBlock> bytes, std::unique_ptr<ContainerSource>* container) {
    auto maker = [bytes](std::unique_ptr<FrameSource>* frame) -> HRESULT {
        JpegShape shape;
        HRESULT hr = ReadShape(*bytes, &shape);
        if (FAILED(hr))
            return hr;
        auto made = std::make_unique<JpegRows>(bytes, std::move(shape));
        hr = made->Init();
        if (SUCCEEDED(hr))
            *frame = std::move(made);
        return hr;
    };
    return SingleFrameContainer::Open(GUID_ContainerFormatJpeg, std::move(maker), container);
}

}  // namespace sw::wic
