import { createRouter, createWebHistory } from 'vue-router'
import type { Router, RouteRecordRaw } from 'vue-router'
import { installGuards } from './guards'
import { trackPendingNavigation } from './pendingNavigation'
import { defaultRoutes } from './routes'

export function createAppRouter(routes: RouteRecordRaw[] = defaultRoutes()): Router {
  const router = createRouter({
    history: createWebHistory('/'),
    routes,
    scrollBehavior: (_to, _from, saved) => saved ?? { top: 0 },
  })
  trackPendingNavigation(router)
  installGuards(router)
  return router
}

export { ROUTE_NAMES } from './routeNames'
export type { RouteName } from './routeNames'
export type { AreaViews, ViewLoader } from './areaViews'
export { pendingPath } from './pendingNavigation'
