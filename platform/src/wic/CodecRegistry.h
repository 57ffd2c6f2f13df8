// Chooses the decoder for a file by its first bytes, never by its name.
#pragma once

#include "wic/ByteBlock.h"
#include "wic/ContainerSource.h"

#include <memory>

namespace sw::wic {

// WINCODEC_ERR_COMPONENTNOTFOUND when no decoder knows the data (a text file, an empty file), else
// what the chosen decoder says about its header.
HRESULT OpenContainer(std::shared_ptr<const ByteBlock> bytes, std::unique_ptr<ContainerSource>* container);

}  // namespace sw::wic
