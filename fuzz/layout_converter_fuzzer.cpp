// Feeds any bytes to the "E/R" conversion: the result keeps the length, and
// each byte depends on the byte at its own position only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "conversation/layout_converter.h"

namespace {

// What each byte becomes on its own.
std::array<char, 256> SingleByteResults() {
  std::array<char, 256> map{};
  for (int b = 0; b < 256; ++b) {
    const std::string one = besedka::ConvertLayout(std::string(1, static_cast<char>(b)));
    if (one.size() != 1) std::abort();
    map[b] = one[0];
  }
  return map;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::array<char, 256> kSingle = SingleByteResults();
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::string out = besedka::ConvertLayout(in);
  if (out.size() != in.size()) std::abort();
  for (size_t i = 0; i < size; ++i) {
    if (out[i] != kSingle[data[i]]) std::abort();
  }
  return 0;
}
