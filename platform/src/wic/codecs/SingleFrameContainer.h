// A container that always holds exactly one frame (PNG, JPEG, BMP, WebP). The frame is made once when
// the decoder is created, so a bad header fails the decoder's creation; later GetFrame calls get
// frames of their own.
#pragma once

#include "wic/ContainerSource.h"

#include <functional>

namespace sw::wic {

class SingleFrameContainer final : public ContainerSource {
  public:
    using FrameMaker = std::function<HRESULT(std::unique_ptr<FrameSource>*)>;

    static HRESULT Open(const GUID& format, FrameMaker maker, std::unique_ptr<ContainerSource>* container) {
        std::unique_ptr<FrameSource> first;
        HRESULT hr = maker(&first);
        if (FAILED(hr))
            return hr;
        container->reset(new SingleFrameContainer(format, std::move(maker), std::move(first)));
        return S_OK;
    }

    const GUID& ContainerFormat() const override { return m_format; }
    HRESULT FrameCount(UINT* count) override {
        *count = 1;
        return S_OK;
    }
    HRESULT OpenFrame(UINT index, std::unique_ptr<FrameSource>* frame) override {
        if (index != 0)
            return WINCODEC_ERR_FRAMEMISSING;
        if (m_first) {
            *frame = std::move(m_first);
            return S_OK;
        }
        return m_maker(frame);
    }

  private:
    SingleFrameContainer(const GUID& format, FrameMaker maker, std::unique_ptr<FrameSource> first)
        : m_format(format), m_maker(std::move(maker)), m_first(std::move(first)) {}

    GUID m_format;
    FrameMaker m_maker;
    std::unique_ptr<FrameSource> m_first;
};

}  // namespace sw::wic
