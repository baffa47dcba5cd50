// The rows of a JPEG file decoded straight into the stream to the host with libjpeg's own defaults
// (the accurate integer transform, smooth upsampling of subsampled chroma), so that the pixels
// are those the platform's decoder and djpeg give for the same file, blue first as FreeImage keeps
// them; the picture needs neither FreeImage's cleared bitmap nor a copy out of it. Plain colour and greyscale files take this route, and CMYK and YCCK files
// loaded with their ink kept (as CMYK samples, 0 for no ink, whether or not the file stores them
// complemented).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gdiplus/codecs/stored_colour_space.h"
#include "process/isolated_load.h"

namespace vximgplug {

// Writes the picture's rows, top row first, into `rows`: 3 bytes a pixel for a colour file, 1 for
// a greyscale one, 4 for a CMYK or YCCK one, as `bitsPerPixel` (FreeImage's depth for the file)
// says.
// NotThisFile when the file is of another kind or size, which FreeImage's loader then decodes.
DirectRows DecodeJpegRows(const std::string& path, uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                          RowStream& rows);

// The colour space the file's frame stores, as libjpeg reads it from the header and markers.
vx::gdiplus::codecs::StoredColourSpace JpegFileColourSpace(const std::string& path);

}  // namespace vximgplug
