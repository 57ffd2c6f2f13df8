// One opened image file of a known container: its frames, each handed out as a FrameSource.
#pragma once

#include "wic/FrameSource.h"

#include <memory>

namespace sw::wic {

class ContainerSource {
  public:
    virtual ~ContainerSource() = default;
    virtual const GUID& ContainerFormat() const = 0;
    virtual HRESULT FrameCount(UINT* count) = 0;
    virtual HRESULT OpenFrame(UINT index, std::unique_ptr<FrameSource>* frame) = 0;
};

}  // namespace sw::wic
