// Offline reverse geocoding: the nearest city of a bundled table, when one
// lies within kCityRadiusKm; otherwise no city. The table holds China's
// provincial capitals and larger cities and the world's major ones.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velmoria::service::shared {

inline constexpr double kCityRadiusKm = 60.0;

struct CityMatch {
  std::string name;
  double distanceKm;
};

std::optional<CityMatch> nearestCity(double latitude, double longitude);

struct CityPoint {
  const char* name;
  double latitude;
  double longitude;
};
// Every city of the bundled table (the base map of the location footprint draws them).
std::vector<CityPoint> bundledCities();
double distanceKm(double lat1, double lon1, double lat2, double lon2);

}  // namespace velmoria::service::shared
