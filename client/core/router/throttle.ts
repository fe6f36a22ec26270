export const NAVIGATION_THROTTLE_MS = 300

// Set by code that navigates on its own (not a click on an entry), for its next navigation.
let exemptPath: string | null = null

/**
 * The next navigation to `path` is not taken for a double click: the page moves there because
 * the app decided so (an account switch), however soon after the last one.
 */
export function exemptNextNavigation(path: string): void {
  exemptPath = path
}

/**
 * Drops a navigation that follows the last accepted one too closely (a double click on two
 * entries). Navigations that start from "/" or stay on the same path are never throttled.
 */
export function createNavigationThrottle(now: () => number = () => Date.now()) {
  let lastAccepted = Number.NEGATIVE_INFINITY
  return function accept(fromPath: string, toPath: string): boolean {
    if (fromPath === '/' || fromPath === toPath) return true
    const time = now()
    if (exemptPath === toPath) {
      exemptPath = null
      lastAccepted = time
      return true
    }
    if (time - lastAccepted < NAVIGATION_THROTTLE_MS) return false
    lastAccepted = time
    return true
  }
}
