// A stored instant (planned times, blocks) as a wall clock of the account zone, as the editors
// and the week view show it.
import { instantToWallClock, parseTimestamp } from './timeZone'

// Lists show hundreds of planned times, each formatted through Intl on every render.
const wallClockCache = new Map<string, string>()
const WALL_CLOCK_CACHE_LIMIT = 4000

/** A stored planned or block time as a wall clock of `zone`; empty when unreadable. */
export function storedToLocalWallClock(value: string | null | undefined, zone: string): string {
  if (!value || !value.trim()) return ''
  const key = `${zone}|${value}`
  const known = wallClockCache.get(key)
  if (known !== undefined) return known
  const parsed = parseTimestamp(value.trim())
  const wall = parsed ? instantToWallClock(parsed, zone) : ''
  if (wallClockCache.size >= WALL_CLOCK_CACHE_LIMIT) wallClockCache.clear()
  wallClockCache.set(key, wall)
  return wall
}
