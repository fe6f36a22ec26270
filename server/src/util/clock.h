// Time as the service stores it: milliseconds since the epoch, and UTC ISO
// texts with "Z" and milliseconds on the wire.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmoria::service::util {

std::int64_t nowMs();
// 1700000000123 → "2023-11-14T22:13:20.123Z"
std::string isoUtc(std::int64_t ms);
// The same text written into `out` without allocating (lists write thousands); its length.
inline constexpr std::size_t kIsoUtcMax = 40;
std::size_t formatIsoUtc(std::int64_t ms, char (&out)[kIsoUtcMax]);

}  // namespace velmoria::service::util
