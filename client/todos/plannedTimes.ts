/**
 * Planned times as the editors show them: wall clocks of the account zone ("YYYY-MM-DDTHH:mm",
 * the value of a datetime-local field), read from either stored form and written back as the
 * service keeps them.
 */
import { addDaysToDate, instantToWallClock, todayInZone } from '@/core/time/timeZone'
import { plannedWallClock } from './todoDates'

const WALL_CLOCK = /^(\d{4}-\d{2}-\d{2})[T ](\d{2}:\d{2})/

export { storedToLocalWallClock } from '@/core/time/storedWallClock'

/** A wall clock of `zone` as the service keeps a planned time (UTC+08:00 wall clock). */
export function localWallClockToStored(wallClock: string, zone: string): string {
  const match = WALL_CLOCK.exec(wallClock.trim())
  if (!match) return plannedWallClock('', '', zone)
  return plannedWallClock(match[1], match[2], zone)
}

/** The instant of a wall clock of `zone`, in milliseconds; NaN when unreadable. */
export function wallClockMs(wallClock: string): number {
  const match = WALL_CLOCK.exec(wallClock.trim())
  if (!match) return Number.NaN
  return Date.parse(`${match[1]}T${match[2]}:00Z`)
}

function formatWall(ms: number): string {
  return new Date(ms).toISOString().slice(0, 16)
}

/** Adds minutes to a wall clock, crossing midnight as a clock does. */
export function addMinutesToWallClock(wallClock: string, minutes: number): string {
  const ms = wallClockMs(wallClock)
  return Number.isNaN(ms) ? '' : formatWall(ms + minutes * 60_000)
}

export interface Slot {
  start: string
  end: string
}

/**
 * The default slot of a day: from now to now + 30 minutes today, else 09:00–09:30, as wall
 * clocks of `zone`.
 */
export function defaultSlot(day: string, zone: string, now: number = Date.now()): Slot {
  if (day === todayInZone(zone, now)) {
    const start = instantToWallClock(now, zone)
    return { start, end: addMinutesToWallClock(start, 30) }
  }
  return { start: `${day}T09:00`, end: `${day}T09:30` }
}

/** The next Monday after `today`: 1–7 days ahead, 7 on a Monday. */
export function nextMonday(today: string): string {
  const [year, month, day] = today.split('-').map(Number)
  const weekday = new Date(Date.UTC(year, month - 1, day)).getUTCDay() // 0 = Sunday
  const ahead = weekday === 1 ? 7 : (8 - weekday) % 7 || 7
  return addDaysToDate(today, ahead)
}
