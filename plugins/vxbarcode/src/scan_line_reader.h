// The symbologies the reader decodes itself, read from the picture's rows or its columns: the 2
// of 5 family the linear library does not know, and Code 39, whose wide and narrow elements the
// library parts by one threshold a ragged line may cross. A symbol is reported when neighbouring
// lines read the same characters at the same place; its box is measured from them
// (symbol_outline.h).
#pragma once
#include <cstdint>
#include <vector>

#include "dib_source.h"
#include "scanners.h"

namespace vxbarcode {

std::vector<FoundSymbol> ReadOnScanLines(const DibPixels& pixels, bool vertical);

}  // namespace vxbarcode
