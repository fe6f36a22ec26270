import { createRouter, createWebHistory } from 'vue-router'
import type { Router, RouteRecordRaw } from 'vue-router'
import { loadAppFrame } from '@/core/frame/loadAppFrame'
import { loadAreaTexts } from '@/core/i18n'
import { installGuards } from './guards'
import { trackPendingNavigation } from './pendingNavigation'
import { defaultRoutes } from './routes'

const SIGN_IN_ONLY = new Set(['login'])

export function createAppRouter(routes: RouteRecordRaw[] = defaultRoutes()): Router {
  const router = createRouter({
    history: createWebHistory('/'),
    routes,
    // A change of the query alone (another day, another tab of the same page) keeps the place:
    // scrolling there would also force a layout of the page before its new content is drawn.
    scrollBehavior: (to, from, saved) => saved ?? (to.path === from.path ? false : { top: 0 }),
  })
  trackPendingNavigation(router)
  installGuards(router)
  // The sign-in page shows with what the first load brings; every other page waits for the
  // texts of the areas (fetched once per language) and for the frame around it.
  router.beforeResolve(async (to) => {
    if (SIGN_IN_ONLY.has(String(to.name))) return
    await Promise.all([loadAreaTexts(), loadAppFrame().catch(() => undefined)])
  })
  return router
}

export { ROUTE_NAMES } from './routeNames'
export type { RouteName } from './routeNames'
export type { AreaViews, ViewLoader } from './areaViews'
export { pendingPath } from './pendingNavigation'
