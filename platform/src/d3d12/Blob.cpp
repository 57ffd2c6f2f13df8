/*
 * Turns text into a reference-counted byte buffer, adding the terminating zero.
 */
#include "d3d12/Blob.h"

namespace sw {

Blob* Blob::FromText(const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    // The new blob starts with one reference, which the caller owns.
    return new Blob(std::move(bytes));
}

}  // namespace sw
