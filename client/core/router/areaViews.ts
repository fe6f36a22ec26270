import type { RouteComponent } from 'vue-router'
import { isRouteName } from './routeNames'
import type { RouteName } from './routeNames'

export type ViewLoader = () => Promise<RouteComponent | { default: RouteComponent }>

/**
 * What an area's `client/<area>/routes.ts` exports by default: the views it provides, by route
 * name. Keep the imports dynamic so each area stays its own lazy chunk, for example
 * `export default { todo: () => import('./views/TodoPage.vue') } satisfies AreaViews`.
 */
export type AreaViews = Partial<Record<RouteName, ViewLoader>>

/** Collects the views of every area; a route claimed twice or an unknown name is a build mistake. */
export function collectAreaViews(
  modules: Record<string, { default?: AreaViews }>,
): Map<RouteName, ViewLoader> {
  const views = new Map<RouteName, ViewLoader>()
  const owners = new Map<RouteName, string>()
  for (const [file, module] of Object.entries(modules)) {
    for (const [name, loader] of Object.entries(module.default ?? {})) {
      if (!isRouteName(name)) throw new Error(`${file} provides a view for the unknown route "${name}"`)
      if (typeof loader !== 'function') continue
      const owner = owners.get(name)
      if (owner) throw new Error(`route "${name}" is provided by both ${owner} and ${file}`)
      owners.set(name, file)
      views.set(name, loader)
    }
  }
  return views
}

// client/<area>/routes.ts, and client/core/<part>/routes.ts for screens that live in the core.
export const areaViewModules = import.meta.glob<{ default?: AreaViews }>(
  ['../../*/routes.ts', '../*/routes.ts', '!./routes.ts'],
  { eager: true },
)
