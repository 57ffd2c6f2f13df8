// The decoders, one per container. Each checks the header when opened and decodes pixels on demand.
#pragma once

#include "wic/ByteBlock.h"
#include "wic/ContainerSource.h"

#include <memory>

namespace sw::wic {

HRESULT OpenPng(std::shared_ptr<const ByteBlock> bytes, std::unique_ptr<ContainerSource>* container);
HRESULT OpenJpeg(std::shared_ptr<const ByteBlock> bytes, std::unique_ptr<ContainerSource>* container);
HRESULT OpenGif(std::shared_ptr<const ByteBlock> bytes, std::unique_ptr<ContainerSource>* container);
HRESULT OpenBmp(std::shared_ptr<const ByteBlock> bytes, std::unique_ptr<ContainerSource>* container);
HRESULT OpenTiff(std::shared_ptr<const ByteBlock> bytes, std::unique_ptr<ContainerSource>* container);
HRESULT OpenWebp(std::shared_ptr<const ByteBlock> bytes, std::unique_ptr<ContainerSource>* container);

}  // namespace sw::wic
