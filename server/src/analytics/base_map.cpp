/*
 * Draws an SVG background by projecting longitude and latitude to Web Mercator world units, then
 * shifting them so that the chosen centre lands at (512, 320). Grid lines and city dots go through
 * the same two frame functions, so they stay aligned.
 */
#include "analytics/base_map.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "shared/cities.h"

namespace velmoria::service::analytics {

namespace {

constexpr double kWorld = 4096;  // 256 × 2⁴
constexpr double kWidth = 1024, kHeight = 640;
constexpr double kCentreLon = 104.1954, kCentreLat = 35.8617;
constexpr double kMaxLat = 85.05112878;

double projectX(double lon) {
  return (lon + 180) / 360 * kWorld;
}
double projectY(double lat) {
  // At a pole the logarithm below would be infinite; the limit is where the projected world
  // becomes square.
  lat = std::fmax(-kMaxLat, std::fmin(kMaxLat, lat));
  double s = std::sin(lat * std::numbers::pi / 180);
  return (0.5 - std::log((1 + s) / (1 - s)) / (4 * std::numbers::pi)) * kWorld;
}
double frameX(double lon) {
  return projectX(lon) - projectX(kCentreLon) + kWidth / 2;
}
double frameY(double lat) {
  return projectY(lat) - projectY(kCentreLat) + kHeight / 2;
}

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

}  // namespace

std::string chinaBaseMapSvg() {
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1024 640\" width=\"1024\" "
      "height=\"640\">"
      "<rect width=\"1024\" height=\"640\" fill=\"#eef2f6\"/>"
      "<g stroke=\"#c9d3de\" stroke-width=\"1\" fill=\"none\">";
  // Ten degrees are 113.8 units, and 60° E lands at x = 9.2.
  for (int lon = 60; lon <= 150; lon += 10) {
    auto x = number(frameX(lon));
    svg += "<line x1=\"" + x + "\" y1=\"0\" x2=\"" + x + "\" y2=\"640\"/>";
  }
  for (int lat = 0; lat <= 60; lat += 10) {
    auto y = number(frameY(lat));
    svg += "<line x1=\"0\" y1=\"" + y + "\" x2=\"1024\" y2=\"" + y + "\"/>";
  }
  svg += "</g><g fill=\"#9aa8b8\">";
  for (const auto& c : shared::bundledCities()) {
    // The same box as "inside" in the place query of the analytics repository, so both should
    // change together.
    if (c.longitude < 72 || c.longitude > 136 || c.latitude < 16 || c.latitude > 55) continue;
    svg += "<circle cx=\"" + number(frameX(c.longitude)) + "\" cy=\"" + number(frameY(c.latitude)) +
           "\" r=\"2.5\"/>";
  }
  svg += "</g></svg>";
  return svg;
}

}  // namespace velmoria::service::analytics
