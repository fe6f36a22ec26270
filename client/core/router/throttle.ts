export const NAVIGATION_THROTTLE_MS = 300

/**
 * Drops a navigation that follows the last accepted one too closely (a double click on two
 * entries). Navigations that start from "/" or stay on the same path are never throttled.
 */
export function createNavigationThrottle(now: () => number = () => Date.now()) {
  let lastAccepted = Number.NEGATIVE_INFINITY
  return function accept(fromPath: string, toPath: string): boolean {
    if (fromPath === '/' || fromPath === toPath) return true
    const time = now()
    if (time - lastAccepted < NAVIGATION_THROTTLE_MS) return false
    lastAccepted = time
    return true
  }
}
