// The base picture of the location footprint: an SVG in the footprint's
// Web Mercator frame (zoom 4, 1024 × 640 units centred on 104.1954° E,
// 35.8617° N) with a graticule and the bundled cities as faint dots, drawn
// offline so the map needs no tiles from the network.
#pragma once

#include <string>

namespace velmoria::service::analytics {

std::string chinaBaseMapSvg();

}  // namespace velmoria::service::analytics
