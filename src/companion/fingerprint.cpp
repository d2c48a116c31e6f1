/*
 * Streams the files through one XXH3 state, each behind a length prefix, and renders the digest's
 * upper half as hex.
 */
#include "companion/fingerprint.h"

#include <array>
#include <cstdint>
#include <limits>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace ostravale {

std::string fingerprint(const GameFiles& files) {
  XXH3_state_t state;
  XXH3_INITSTATE(&state);
  XXH3_64bits_reset(&state);
  for (const GameFile& file : files.all()) {
    // An unreadable file adds only this marker, so it can't pass for an empty one, whose prefix is
    // zero.
    const std::uint64_t length =
        file.readable() ? file.bytes.size() : std::numeric_limits<std::uint64_t>::max();
    std::array<std::uint8_t, 8> lengthBytes{};
    for (std::size_t i = 0; i < lengthBytes.size(); ++i) {
      // Shifts fix the byte order whatever the machine: length 258 gives 02 01, then six zeros.
      lengthBytes[i] = static_cast<std::uint8_t>(length >> (8 * i));
    }
    XXH3_64bits_update(&state, lengthBytes.data(), lengthBytes.size());
    if (file.readable()) XXH3_64bits_update(&state, file.bytes.data(), file.bytes.size());
  }
  const auto high = static_cast<std::uint32_t>(XXH3_64bits_digest(&state) >> 32);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(8, '0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = kDigits[(high >> (28 - 4 * i)) & 0xFu];
  return text;
}

}  // namespace ostravale
