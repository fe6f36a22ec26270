// Offline reverse geocoding: the nearest city of a bundled table, when one
// lies within kCityRadiusKm; otherwise no city. The table holds China's
// provincial capitals and larger cities and the world's major ones.
#pragma once

#include <optional>
#include <string>

namespace velmoria::service::shared {

inline constexpr double kCityRadiusKm = 60.0;

struct CityMatch {
  std::string name;
  double distanceKm;
};

std::optional<CityMatch> nearestCity(double latitude, double longitude);
double distanceKm(double lat1, double lon1, double lat2, double lon2);

}  // namespace velmoria::service::shared
