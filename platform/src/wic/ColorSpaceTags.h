// The colour-space facts the photo metadata policy reads: the EXIF ColorSpace tag (0xA001, in the
// EXIF sub-directory of a TIFF-structured block) and the XMP exif:ColorSpace property. Both readers
// treat their input as hostile: every offset is checked against the block.
#pragma once

#include "wic/Metadata.h"

#include <windows.h>

#include <optional>

namespace sw::wic {

// `tiff` is a TIFF header and directories (a whole TIFF file, or a JPEG APP1 body after "Exif\0\0").
// `ifdOffset` chooses the directory to start from; 0 means the first one.
std::optional<uint16_t> ExifColorSpace(const BYTE* tiff, size_t size, uint64_t ifdOffset = 0);

// exif:ColorSpace="1" or <exif:ColorSpace>1</exif:ColorSpace> in an XMP packet.
std::optional<uint16_t> XmpColorSpace(const char* xmp, size_t size);

// Adds `exifName` (when the EXIF tag was found) and "System.Image.ColorSpace" (EXIF first, then XMP),
// both VT_UI2.
void AddColorSpace(MetadataTable* table, const wchar_t* exifName, std::optional<uint16_t> exif,
                   std::optional<uint16_t> xmp);

}  // namespace sw::wic
