// The central list of the service's areas.
//
// How to add an area (say `todos`):
//   1. server/src/todos/routes.cpp defines
//        namespace velmoria::service::todos { void registerArea(app::Area& area); }
//      which calls area.addMigrations("todos", {...}) (see db/migrations.h) and
//      adds routes with area.routes.get/post/put/patch/del (see http/router.h).
//      Routes need a session unless declared {.signedIn = false}; the caller is
//      req.userId. Bodies over 64 KiB are refused unless {.maxBody = ...}.
//   2. Handlers parse with http/json.h (parseObject, requireString, ...: a
//      wrong type is a 400 naming the field), stop with
//      http::refuse(status, message, code), and answer with http::ok(json) or,
//      for long lists, http::okEnvelope(text) written with http/json_writer.h.
//      Storage only through server/src/todos/repository.{h,cpp} (db/database.h:
//      bound parameters, db::Transaction for writes touching several rows),
//      every query filtered by the user id. Tables keep a
//      `user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE`, so
//      deleting an account removes its rows. The account time zone:
//      accounts/time_zone.h.
//   3. The area is listed below. The build defines VELMORIA_AREA_<NAME> for
//      every folder of src/ that has a routes.cpp, so a listed area takes part
//      as soon as its routes.cpp exists; an unlisted one needs one line here.
//   4. Tests: server/tests/<area>_test.cpp (one program each), usually with
//      support/service_fixture.h, which starts a real service on a free port
//      over a fresh data folder and signs users up.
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
#ifdef VELMORIA_AREA_DIARY
namespace diary {
void registerArea(app::Area& area);
}
#endif
#ifdef VELMORIA_AREA_VOICE
namespace voice {
void registerArea(app::Area& area);
}
#endif
#ifdef VELMORIA_AREA_JOURNALS
namespace journals {
void registerArea(app::Area& area);
}
#endif
#ifdef VELMORIA_AREA_QUICK_BUTTONS
namespace quick_buttons {
void registerArea(app::Area& area);
}
#endif
#ifdef VELMORIA_AREA_CHECKINS
namespace checkins {
void registerArea(app::Area& area);
}
#endif
#ifdef VELMORIA_AREA_TOKENS
namespace tokens {
void registerArea(app::Area& area);
}
#endif
#ifdef VELMORIA_AREA_ANALYTICS
namespace analytics {
void registerArea(app::Area& area);
}
#endif
#ifdef VELMORIA_AREA_SCENES
namespace scenes {
void registerArea(app::Area& area);
}
#endif
#ifdef VELMORIA_AREA_BACKUP
namespace backup {
void registerArea(app::Area& area);
}
#endif
#ifdef VELMORIA_AREA_CALENDAR_FEED
namespace calendar_feed {
void registerArea(app::Area& area);
}
#endif
#ifdef VELMORIA_AREA_ASSISTANT
namespace assistant {
void registerArea(app::Area& area);
}
#endif
#ifdef VELMORIA_AREA_ARCHIVE
namespace archive {
void registerArea(app::Area& area);
}
#endif
#ifdef VELMORIA_AREA_NOTIFICATIONS
namespace notifications {
void registerArea(app::Area& area);
}
#endif
#ifdef VELMORIA_AREA_GROWTH
namespace growth {
void registerArea(app::Area& area);
}
#endif
#ifdef VELMORIA_AREA_USAGE
namespace usage {
void registerArea(app::Area& area);
}
#endif
#ifdef VELMORIA_AREA_COMMUNITY
namespace community {
void registerArea(app::Area& area);
}
#endif
#ifdef VELMORIA_AREA_DOWNLOADS
namespace downloads {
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
#ifdef VELMORIA_AREA_DIARY
  diary::registerArea(area);
#endif
#ifdef VELMORIA_AREA_VOICE
  voice::registerArea(area);
#endif
#ifdef VELMORIA_AREA_JOURNALS
  journals::registerArea(area);  // after records, todos and diary: reads their tables
#endif
#ifdef VELMORIA_AREA_QUICK_BUTTONS
  quick_buttons::registerArea(area);  // after records: writes records
#endif
#ifdef VELMORIA_AREA_CHECKINS
  checkins::registerArea(area);
#endif
#ifdef VELMORIA_AREA_TOKENS
  tokens::registerArea(area);
#endif
#ifdef VELMORIA_AREA_ANALYTICS
  analytics::registerArea(area);  // after records, todos and diary: reads their tables
#endif
#ifdef VELMORIA_AREA_SCENES
  scenes::registerArea(area);
#endif
#ifdef VELMORIA_AREA_GROWTH
  growth::registerArea(area);  // after records, todos and diary: reads their tables
#endif
#ifdef VELMORIA_AREA_NOTIFICATIONS
  notifications::registerArea(area);
#endif
#ifdef VELMORIA_AREA_USAGE
  usage::registerArea(area);
#endif
#ifdef VELMORIA_AREA_COMMUNITY
  community::registerArea(area);  // after growth: reads its seals for the authors' levels
#endif
#ifdef VELMORIA_AREA_DOWNLOADS
  downloads::registerArea(area);
#endif
#ifdef VELMORIA_AREA_BACKUP
  backup::registerArea(area);
#endif
#ifdef VELMORIA_AREA_CALENDAR_FEED
  calendar_feed::registerArea(area);  // after records and todos: reads their tables
#endif
#ifdef VELMORIA_AREA_ASSISTANT
  assistant::registerArea(area);
#endif
#ifdef VELMORIA_AREA_ARCHIVE
  archive::registerArea(area);  // last: reads every area's tables
#endif
}

}  // namespace velmoria::service::app
