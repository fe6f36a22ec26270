import type { Router } from 'vue-router'

/** What the desktop adapter's module exports for the todo hand-over with the shell. */
export interface DesktopTodoRoutingModule {
  startDesktopTodoRouting(options: { router: Router; isSignedIn: () => boolean }): void | Promise<void>
}

// The adapter is optional: pages outside the desktop shell, and builds without it, run alone.
const adapterModules = import.meta.glob<DesktopTodoRoutingModule>('../desktop/todoRouting.ts')

export async function startDesktopHandOver(
  router: Router,
  isSignedIn: () => boolean,
  modules: Record<string, () => Promise<DesktopTodoRoutingModule>> = adapterModules,
): Promise<boolean> {
  try {
    const load = Object.values(modules)[0]
    if (!load) throw new Error('desktop adapter not present')
    const adapter = await load()
    await adapter.startDesktopTodoRouting({ router, isSignedIn })
    return true
  } catch {
    console.info('[desktop] todo routing unavailable')
    return false
  }
}
