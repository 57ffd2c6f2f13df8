// The statuses every decoder here reports, so that the same fault reads the same in each container:
//   header missing or contradictory          WINCODEC_ERR_BADHEADER
//   data ends before the picture does         WINCODEC_ERR_STREAMREAD
//   pixel data damaged                        WINCODEC_ERR_BADIMAGE
//   a valid file in a layout not decoded      WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT
//   one row wider than a 32-bit stride        WINCODEC_ERR_VALUEOVERFLOW
//   out of memory                             E_OUTOFMEMORY
#pragma once

#include <wincodec.h>
