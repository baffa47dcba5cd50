// The decoding helper in the fuzz target's own process (helper_in_process.cpp stands in for its
// link to the host).
#pragma once
#include <cstdint>
#include <vector>

namespace fuzz_helper {

// One request served as the helper serves it; false when the helper refused it, also by leaving
// or by a decoding library's fault (the memory its decoders held then is not freed, as a
// helper's is not before it leaves).
bool ServedOrRefused(const std::vector<uint8_t>& request, int reply, int source);

}  // namespace fuzz_helper
