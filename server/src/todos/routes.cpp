// The todo area: todos, their series days, schedule blocks and inbox categories.
#include "db/database.h"
#include "tags/carriers.h"
#include "todos/handlers.h"
#include "todos/migrations.h"
#include "todos/tag_carrier.h"

namespace velmoria::service::todos {

void registerArea(app::Area& area) {
  area.addMigrations("todos", migrations());
  tags::registerCarrier({
      .name = "todos",
      .kind = tags::CarrierKind::Todos,
      .rewrite = &rewriteTodoTags,
  });
  registerListRoutes(area);
  registerBlockRoutes(area);
  registerTodoRoutes(area);
  registerCategoryRoutes(area);
}

}  // namespace velmoria::service::todos
