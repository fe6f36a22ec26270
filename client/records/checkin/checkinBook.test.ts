import { beforeEach, describe, expect, it } from 'vitest'
import {
  bookKey,
  readBook,
  readQueue,
  saveCheckIn,
  streakAndTotal,
  wakeAverage,
  wakePointOf,
  type CheckInBook,
  type CheckInEntry,
} from './checkinBook'

const ZONE = 'Asia/Shanghai'
const USER = 7
// 2026-11-05 09:30 in Shanghai.
const NOW = Date.UTC(2026, 10, 5, 1, 30)

function entry(day: string, hhmm: string, meaning: 'wake' | 'checkin' = 'wake'): CheckInEntry {
  const [h, m] = hhmm.split(':').map(Number)
  const [y, mo, d] = day.split('-').map(Number)
  const at = new Date(Date.UTC(y, mo - 1, d, h - 8, m)).toISOString()
  return {
    day,
    timezone: ZONE,
    meaning,
    eventAt: at,
    wakeAt: meaning === 'wake' ? at : null,
    checkedAt: at,
    updatedAt: at,
    source: 'now',
  }
}
const book = (...entries: CheckInEntry[]): CheckInBook => ({ version: 1, entries, defaultMeaning: 'wake' })

beforeEach(() => localStorage.clear())

describe('saving a check-in', () => {
  it('keeps one entry per day, queues the fact and marks the canvas, whatever was recorded', () => {
    const saved = saveCheckIn(localStorage, USER, { day: '2026-11-05', zone: ZONE, now: NOW })
    expect(saved.ok).toBe(true)
    const stored = readBook(localStorage, USER)!
    expect(stored.entries).toHaveLength(1)
    expect(stored.entries[0]).toMatchObject({
      meaning: 'wake',
      source: 'now',
      eventAt: '2026-11-05T01:30:00.000Z',
    })
    expect(readQueue(localStorage, USER)).toEqual([{ day: '2026-11-05', timezone: ZONE, meaning: 'wake' }])
    expect(wakePointOf(stored, '2026-11-05', ZONE)).toEqual({ date: '2026-11-05', zone: ZONE, minute: 570 })
  })

  it('backfills yesterday with a typed time as a "checkin" and remembers the meaning', () => {
    const saved = saveCheckIn(localStorage, USER, {
      day: '2026-11-04',
      zone: ZONE,
      now: NOW,
      time: '07:15',
      meaning: 'checkin',
    })
    expect(saved.ok && saved.entry).toMatchObject({ source: 'backfill', wakeAt: null, meaning: 'checkin' })
    expect(readBook(localStorage, USER)!.defaultMeaning).toBe('checkin')
  })

  it.each([
    ['"now" for another day', { day: '2026-11-04' }, 'invalid'],
    ['a day after today', { day: '2026-11-06', time: '07:00' }, 'future'],
    ['a time after now', { day: '2026-11-05', time: '10:00' }, 'future'],
    ['a malformed time', { day: '2026-11-05', time: '7:00' }, 'invalid'],
    ['a time the zone skips', { day: '2026-03-29', time: '02:30', zone: 'Europe/Berlin' }, 'invalid'],
  ])('refuses %s', (_what, request, error) => {
    expect(saveCheckIn(localStorage, USER, { zone: ZONE, now: NOW, ...request })).toEqual({
      ok: false,
      error,
    })
  })

  it('a second check-in of the day, or an edit from a stale window, is refused', () => {
    const first = saveCheckIn(localStorage, USER, { day: '2026-11-05', zone: ZONE, now: NOW - 60_000 })
    if (!first.ok) throw new Error('first save failed')
    expect(saveCheckIn(localStorage, USER, { day: '2026-11-05', zone: ZONE, now: NOW })).toEqual({
      ok: false,
      error: 'duplicate',
    })
    expect(
      saveCheckIn(localStorage, USER, {
        day: '2026-11-05',
        zone: ZONE,
        now: NOW,
        time: '07:00',
        editing: 'older',
      }),
    ).toEqual({ ok: false, error: 'changed' })
    expect(
      saveCheckIn(localStorage, USER, {
        day: '2026-11-05',
        zone: ZONE,
        now: NOW - 120_000,
        time: '07:00',
        editing: first.entry.updatedAt,
      }),
    ).toEqual({ ok: false, error: 'clock' })
    const edited = saveCheckIn(localStorage, USER, {
      day: '2026-11-05',
      zone: ZONE,
      now: NOW,
      time: '07:00',
      editing: first.entry.updatedAt,
    })
    expect(edited.ok && edited.entry.checkedAt).toBe(first.entry.checkedAt)
  })

  it('never overwrites an unreadable book', () => {
    localStorage.setItem(bookKey(USER), '{"version":2}')
    expect(saveCheckIn(localStorage, USER, { day: '2026-11-05', zone: ZONE, now: NOW })).toEqual({
      ok: false,
      error: 'storage',
    })
    expect(localStorage.getItem(bookKey(USER))).toBe('{"version":2}')
  })
})

describe('statistics', () => {
  it.each([
    [['06:00', '07:00', '08:00'], 420],
    [['23:50', '00:10'], 0],
    [['00:00', '06:00', '12:00', '18:00'], null],
  ])('wake times %j average to minute %s', (times, minute) => {
    const days = ['2026-11-05', '2026-11-04', '2026-11-03', '2026-11-02']
    const b = book(...times.map((time, i) => entry(days[i], time)).reverse())
    expect(wakeAverage(b, '2026-11-05', ZONE, 7).minute).toBe(minute)
  })

  it('counts the streak back from the selected day and leaves out other zones and "checkin" wake times', () => {
    const b = book(
      entry('2026-11-01', '07:00'),
      entry('2026-11-03', '07:00', 'checkin'),
      entry('2026-11-04', '07:00'),
      entry('2026-11-05', '07:00'),
      { ...entry('2026-10-30', '07:00'), timezone: 'Europe/Berlin' },
    )
    expect(streakAndTotal(b, '2026-11-05', ZONE)).toEqual({ streak: 3, total: 4 })
    expect(streakAndTotal(b, '2026-11-04', ZONE)).toEqual({ streak: 2, total: 3 })
    expect(wakeAverage(b, '2026-11-05', ZONE, 7).count).toBe(3)
  })
})
