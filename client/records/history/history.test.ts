import { describe, expect, it } from 'vitest'
import type { TimeRecord } from '../types'
import {
  activityLevel,
  dayActivityOf,
  dayScore,
  levelThresholds,
  monthCells,
  nextAnchor,
  windowTotals,
} from './heatmap'
import { contentWithoutTags, listStatistics, periodSpan, periodYears, recordsInSpan } from './listModel'
import { filterByText, markedContent, searchSpan, summariseMatches } from './searchModel'

let nextId = 1
function rec(start: string, end: string, content = '', tags: string[] = []): TimeRecord {
  return {
    id: nextId++,
    user_id: 1,
    start_time: start,
    end_time: end,
    content,
    tags,
    hierarchicalTags: tags
      .filter((t) => t.includes('/'))
      .map((full) => ({ full, primary: full.split('/')[0] })),
    original_text: '',
    images: [],
    rating: 0,
    import_source: null,
    capture_location: null,
    created_at: start,
  }
}

describe('heatmap', () => {
  it.each([
    ['one 8-hour record', [rec('2026-03-10T00:00:00Z', '2026-03-10T08:00:00Z')], 5.9],
    [
      'six 10-minute records',
      Array.from({ length: 6 }, (_, i) => rec(`2026-03-10T0${i}:00:00Z`, `2026-03-10T0${i}:10:00Z`)),
      2.5,
    ],
  ])('%s scores its day', (_, records, score) => {
    const days = dayActivityOf(records, 'UTC')
    expect(dayScore(days.get('2026-03-10')!)).toBeCloseTo(score, 6)
  })

  it('counts a record on its date in the account zone, not its UTC date', () => {
    const days = dayActivityOf([rec('2026-03-10T16:30:00Z', '2026-03-10T17:00:00Z')], 'Asia/Shanghai')
    expect([...days.keys()]).toEqual(['2026-03-11'])
  })

  it('reads dates across a clock change in the zone', () => {
    // New York moves to summer time at 2026-03-08 07:00 UTC.
    const records = [
      rec('2026-03-08T04:30:00Z', '2026-03-08T05:00:00Z'),
      rec('2026-03-09T03:30:00Z', '2026-03-09T04:00:00Z'),
    ]
    expect([...dayActivityOf(records, 'America/New_York').keys()]).toEqual(['2026-03-07', '2026-03-08'])
  })

  it('bands days by the quantiles of the positive scores, with fixed bands without data', () => {
    expect(levelThresholds(new Map())).toEqual([0.5, 2, 4])
    const days = new Map(
      [1, 2, 3, 4, 5].map((hours, i) => [`2026-01-0${i + 1}`, { count: 1, hours }] as const),
    )
    const thresholds = levelThresholds(days)
    expect(thresholds).toEqual([
      dayScore({ count: 1, hours: 2 }),
      dayScore({ count: 1, hours: 3 }),
      dayScore({ count: 1, hours: 4 }),
    ])
    expect([...days.values(), undefined].map((d) => activityLevel(d, thresholds))).toEqual([1, 1, 2, 3, 4, 0])
  })

  it('lays out months from Monday and keeps the window at the current month', () => {
    expect(monthCells({ year: 2026, month: 3 }).slice(0, 7)).toEqual([
      null,
      null,
      null,
      null,
      null,
      null,
      '2026-03-01',
    ])
    const current = { year: 2026, month: 12 }
    expect(nextAnchor(current, current)).toEqual(current)
    expect(nextAnchor({ year: 2026, month: 1 }, current)).toEqual(current)
    expect(nextAnchor({ year: 2024, month: 6 }, current)).toEqual({ year: 2025, month: 6 })
  })

  it('totals only the window', () => {
    const days = new Map([
      ['2025-01-31', { count: 3, hours: 1 }],
      ['2025-02-01', { count: 2, hours: 1.5 }],
      ['2026-01-31', { count: 1, hours: 2 }],
    ])
    expect(windowTotals(days, { year: 2026, month: 1 })).toEqual({ count: 3, days: 2, hours: 3.5 })
  })
})

describe('list periods and statistics', () => {
  it.each([
    ['week', { from: '2026-12-14', to: '2026-12-16' }],
    ['lastMonth', { from: '2026-11-01', to: '2026-11-30' }],
    ['3days', { from: '2026-12-14', to: '2026-12-16' }],
    ['lastYear', { from: '2025-01-01', to: '2025-12-31' }],
  ] as const)('%s', (period, span) => {
    expect(periodSpan(period, '2026-12-16')).toEqual(span)
  })

  it('loads the years a period needs', () => {
    expect(periodYears('all', '2026-01-02')).toEqual([2026, 2025, 2024])
    expect(periodYears('week', '2026-01-02')).toEqual([2025, 2026])
  })

  it('lists the period newest first and counts its statistics', () => {
    const records = [
      rec('2026-03-09T01:00:00Z', '2026-03-09T03:00:00Z', '读书 #学习', ['学习']),
      rec('2026-03-10T01:00:00Z', '2026-03-10T02:00:00Z', '开会', ['工作/会议']),
      rec('2026-03-10T16:30:00Z', '2026-03-10T17:00:00Z', '夜读', ['学习']),
    ]
    const listed = recordsInSpan(records, { from: '2026-03-10', to: '2026-03-11' }, 'Asia/Shanghai')
    expect(listed.map((r) => r.content)).toEqual(['夜读', '开会'])
    const stats = listStatistics(records, 'Asia/Shanghai')
    expect(stats).toMatchObject({ count: 3, hours: 3.5, characters: 6, mainTag: '学习', days: 3 })
    expect(contentWithoutTags('读书 #学习 第二章')).toBe('读书 第二章')
  })
})

describe('search', () => {
  it('finds a record by a tag its content lacks and marks escaped content', () => {
    const meeting = rec('2026-03-10T01:00:00Z', '2026-03-10T02:00:00Z', '周例会 <b>', ['工作/会议'])
    const other = rec('2026-03-10T03:00:00Z', '2026-03-10T04:00:00Z', '读书', ['学习'])
    expect(filterByText([meeting, other], '会议')).toEqual([meeting])
    expect(markedContent('周例会 <b> 例会', '例会')).toBe('周<mark>例会</mark> &lt;b&gt; <mark>例会</mark>')
  })

  it('counts a record at 00:30 local time on that local date', () => {
    const summary = summariseMatches([rec('2026-03-09T16:30:00Z', '2026-03-09T17:00:00Z')], 'Asia/Shanghai')
    expect(summary.dayBars.map((bar) => bar.date)).toEqual(['2026-03-10'])
    expect(summary.minutes).toBe(30)
  })

  it('spans its periods', () => {
    expect(searchSpan('all', '2026-12-16')).toEqual({ from: '2020-01-01', to: '2026-12-16' })
    expect(searchSpan('custom', '2026-12-16', { from: '2026-05-02', to: '2026-05-01' })).toEqual({
      from: '2026-05-01',
      to: '2026-05-02',
    })
  })
})
