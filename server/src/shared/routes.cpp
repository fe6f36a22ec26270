#include "app/area.h"

namespace velmoria::service::shared {

void registerArea(app::Area&) {}

}  // namespace velmoria::service::shared
