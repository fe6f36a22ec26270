// The central list of the service's areas.
//
// How to add an area (say `todos`):
//   1. server/src/todos/routes.cpp defines
//        namespace velmoria::service::todos { void registerArea(app::Area& area); }
//      which calls area.addMigrations("todos", {...}) (see db/migrations.h) and
//      adds routes with area.routes.get/post/put/patch/del (see http/router.h).
//      Handlers parse with http/json.h, answer with http::ok(...) or throw
//      http::refuse(status, message, code), and reach storage only through
//      server/src/todos/repository.{h,cpp}, always filtered by req.userId.
//   2. The area is listed below. The build defines VELMORIA_AREA_<NAME> for
//      every folder of src/ that has a routes.cpp, so a listed area takes part
//      as soon as its routes.cpp exists; an unlisted one needs one line here.
//   3. Tests: server/tests/<area>_test.cpp (one program each), usually with
//      tests/service_fixture.h, which starts a real service on a free port.
#include "app/area.h"

namespace velmoria::service {
namespace app {
void registerHealth(Area& area);
}
namespace accounts {
void registerArea(app::Area& area);
}
namespace shared {
void registerArea(app::Area& area);
}
#ifdef VELMORIA_AREA_RECORDS
namespace records {
void registerArea(app::Area& area);
}
#endif
#ifdef VELMORIA_AREA_TAGS
namespace tags {
void registerArea(app::Area& area);
}
#endif
#ifdef VELMORIA_AREA_TODOS
namespace todos {
void registerArea(app::Area& area);
}
#endif
}  // namespace velmoria::service

namespace velmoria::service::app {

void registerAreas(Area& area) {
  registerHealth(area);
  accounts::registerArea(area);  // first: other areas' tables refer to users
  shared::registerArea(area);
#ifdef VELMORIA_AREA_RECORDS
  records::registerArea(area);
#endif
#ifdef VELMORIA_AREA_TAGS
  tags::registerArea(area);
#endif
#ifdef VELMORIA_AREA_TODOS
  todos::registerArea(area);
#endif
}

}  // namespace velmoria::service::app
