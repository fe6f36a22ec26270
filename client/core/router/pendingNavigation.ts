import { ref } from 'vue'
import type { RouteLocationNormalized, Router } from 'vue-router'

/** Path of the navigation under way, so its navigation entry can show a spinner. */
export const pendingPath = ref<string | null>(null)

export function trackPendingNavigation(router: Router): void {
  const ids = new WeakMap<RouteLocationNormalized, number>()
  let latest = 0
  router.beforeEach((to) => {
    ids.set(to, ++latest)
    pendingPath.value = to.path
  })
  // A navigation superseded by a later one must not clear the later one's marker.
  router.afterEach((to) => {
    if (ids.get(to) === latest) pendingPath.value = null
  })
  router.onError((_error, to) => {
    if (ids.get(to) === latest) pendingPath.value = null
  })
}
