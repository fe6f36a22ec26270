import { vi } from 'vitest'

/**
 * How long a test waits for work it started: most of the test's own time limit. A loaded machine
 * (many workers on many cores, or two slow ones) delays the work, never its result, so no wait in a
 * test is shorter than this.
 */
export const UNTIL_TIMEOUT_MS = 20_000

/** Retries `check` until it stops throwing (or returns a truthy value), as `vi.waitFor` does. */
export function until<T>(check: () => T | Promise<T>): Promise<T> {
  return vi.waitFor(check, { timeout: UNTIL_TIMEOUT_MS, interval: 10 })
}
