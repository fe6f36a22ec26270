// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { recordStreak, summariseDay } from './daySummary'
import type { TimeRecord } from '../types'

const ZONE = 'Asia/Shanghai'

function record(id: number, start: string, end: string, tags: string[] = []): TimeRecord {
  return {
    id,
    user_id: 1,
    start_time: new Date(`${start}+08:00`).toISOString(),
    end_time: new Date(`${end}+08:00`).toISOString(),
    content: 'x',
    tags,
    hierarchicalTags: tags.map((t) => ({ full: t, primary: t.split('/')[0] })),
    original_text: '',
    images: [],
    rating: 0,
    import_source: null,
    capture_location: null,
    created_at: '',
  }
}

describe('day summary', () => {
  const records = [
    record(1, '2026-03-10T09:00', '2026-03-10T10:30', ['学习/阅读']),
    record(2, '2026-03-10T10:00', '2026-03-10T11:00', ['工作']),
    record(3, '2026-03-10T23:00', '2026-03-11T01:00'),
    record(4, '2026-03-09T23:00', '2026-03-10T00:30', ['工作']),
  ]
  const summary = summariseDay(records, '2026-03-10', ZONE, '无标签')

  it('counts full durations of records starting on the day, including the part past midnight', () => {
    expect(summary.totalMinutes).toBe(90 + 60 + 120)
    expect(summary.count).toBe(3)
  })

  it('measures coverage by the union of segments, so overlaps are not counted twice', () => {
    // 09:00–11:00 and 23:00–24:00 = 180 minutes.
    expect(summary.coveragePercent).toBe(Math.round((180 / 1440) * 100))
  })

  it('shares time by the first segment of the main tag, largest first', () => {
    expect(summary.shares.map((s) => [s.name, s.minutes])).toEqual([
      ['学习', 90],
      ['工作', 60],
      ['无标签', 60],
    ])
  })

  it('fills the hours some segment touches', () => {
    const filled = summary.hours.flatMap((f, h) => (f ? [h] : []))
    expect(filled).toEqual([9, 10, 23])
  })
})

describe('streak from the records at hand', () => {
  const on = (id: number, day: string, time = '09:00') => record(id, `${day}T${time}`, `${day}T23:59`)
  it.each([
    ['three days up to today', [on(1, '2026-03-10'), on(2, '2026-03-09'), on(3, '2026-03-08')], 3],
    ['up to yesterday when today has none yet', [on(1, '2026-03-09'), on(2, '2026-03-08')], 2],
    ['stopping at the first day without', [on(1, '2026-03-10'), on(2, '2026-03-08')], 1],
    ['by the start date in the account zone', [on(1, '2026-03-10', '00:30'), on(2, '2026-03-09')], 2],
    ['none before the day before yesterday', [on(1, '2026-03-08')], 0],
    ['nothing at all', [], 0],
  ])('%s', (_name, records, streak) => {
    expect(recordStreak(records, '2026-03-10', ZONE)).toBe(streak)
  })
})
