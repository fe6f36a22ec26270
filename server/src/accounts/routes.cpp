#include "app/area.h"

namespace velmoria::service::accounts {

void registerArea(app::Area&) {}

}  // namespace velmoria::service::accounts
