/**
 * The first address of a page inside the desktop shell. The shell puts its bridge object into
 * every page before any script of ours runs, so its presence tells the two homes apart.
 */

export const DESKTOP_BRIDGE_KEY = '__velmoriaDesktop'

type PageWindow = Pick<Window, 'location' | 'history'>

export function runsInDesktopShell(win: PageWindow = window): boolean {
  const bridge = (win as unknown as Record<string, unknown>)[DESKTOP_BRIDGE_KEY]
  return typeof bridge === 'object' && bridge !== null
}

/**
 * The public start page belongs to the website: the desktop application opens on sign-in instead
 * (the route guard moves a signed-in user on). Rewrites the address without a navigation, before
 * the router reads it.
 */
export function leavePublicStartPage(win: PageWindow = window): void {
  if (!runsInDesktopShell(win) || win.location.pathname !== '/') return
  win.history.replaceState(win.history.state, '', '/login')
}
