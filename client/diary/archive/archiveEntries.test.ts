import { describe, expect, it } from 'vitest'
import {
  dateParts,
  entryFromSummary,
  entryTitle,
  filterEntries,
  galleryRowHeight,
  mergeEntries,
  monthChapters,
  readingMinutes,
  recordedTime,
  titleLeavesRoomForCount,
  updateTimeOf,
  yearRail,
  type ArchiveEntry,
} from './archiveEntries'

function entry(date: string, text: string, extra: Partial<ArchiveEntry> = {}): ArchiveEntry {
  return { date, content: text ? `<p>${text}</p>` : '', plainContent: text, wordCount: text.length, ...extra }
}

describe('merging list loads into the archive', () => {
  it('keeps the first entry of a day unless a later one has content and it has none', () => {
    const existing = [
      entry('2026-05-03', '旧的'),
      entry('2026-05-01', '', { plainContent: '', wordCount: 0 }),
    ]
    const incoming = [entry('2026-05-03', '新的'), entry('2026-05-01', '补上'), entry('2026-04-30', '四月')]
    const merged = mergeEntries(existing, incoming, { append: true })
    expect(merged.map((e) => [e.date, e.plainContent])).toEqual([
      ['2026-05-03', '旧的'],
      ['2026-05-01', '补上'],
      ['2026-04-30', '四月'],
    ])
    // Newer first: the incoming text wins.
    expect(mergeEntries(existing, incoming)[0].plainContent).toBe('新的')
  })

  it('a load that began before a save of the same day does not bring back its older text', () => {
    const saved = [entry('2026-05-03', '刚保存的')]
    const olderLoad = [entry('2026-05-03', '加载前的旧文'), entry('2026-05-02', '另一天')]
    const merged = mergeEntries(saved, olderLoad, { changedSince: (d) => d === '2026-05-03' })
    expect(merged.map((e) => e.plainContent)).toEqual(['刚保存的', '另一天'])
  })

  it('drops days without content and takes a summary excerpt as plain text', () => {
    const summary = entryFromSummary({ date: '2026-05-02', excerpt: '摘要', wordCount: 2 })
    expect(summary).toMatchObject({ content: '', plainContent: '摘要' })
    const blank = entry('2026-05-01', '', { content: '<p>&nbsp;</p>', wordCount: 0 })
    expect(mergeEntries([], [summary, blank]).map((e) => e.date)).toEqual(['2026-05-02'])
  })
})

describe('filtering and naming entries', () => {
  const entries = [
    entry('2027-01-02', '新年第一篇 Hello'),
    entry('2026-12-31', '跨年夜'),
    entry('2026-05-03', '春天的日记'),
  ]
  const describe_ = (e: ArchiveEntry) => ({ title: e.date === '2026-05-03' ? '踏青' : '', longDate: e.date })

  it.each([
    [{ year: null, month: null, search: '' }, ['2027-01-02', '2026-12-31', '2026-05-03']],
    [{ year: 2026, month: null, search: '' }, ['2026-12-31', '2026-05-03']],
    [{ year: 2026, month: 12, search: '' }, ['2026-12-31']],
    [{ year: null, month: null, search: '  hello ' }, ['2027-01-02']],
    [{ year: null, month: null, search: '踏青' }, ['2026-05-03']],
    [{ year: null, month: null, search: '2026-12' }, ['2026-12-31']],
    [{ year: 2027, month: null, search: '跨年' }, []],
  ])('%j keeps %j', (filter, dates) => {
    expect(filterEntries(entries, filter, describe_).map((e) => e.date)).toEqual(dates)
  })

  it('titles an entry by its theme, else its first ten characters, else the fallback', () => {
    const long = entry('2026-05-03', '一二三四五六七八九十十一')
    expect(entryTitle(long, ' 踏青 ', '今日复盘')).toBe('踏青')
    expect(entryTitle(long, '', '今日复盘')).toBe('一二三四五六七八九十')
    expect(
      entryTitle(entry('2026-05-03', '', { firstImage: '/uploads/images/a.png' }), null, '今日复盘'),
    ).toBe('今日复盘')
  })

  it('counts years and months for the rail, newest year first', () => {
    const rail = yearRail(entries)
    expect(rail.map((y) => [y.year, y.count])).toEqual([
      [2027, 1],
      [2026, 2],
    ])
    expect(rail[1].months[11]).toBe(1)
    expect(rail[1].months[4]).toBe(1)
    expect(monthChapters(entries).map((c) => [c.key, c.entries.length])).toEqual([
      ['2027-1', 1],
      ['2026-12', 1],
      ['2026-5', 1],
    ])
  })

  it('reads weekdays from the calendar text itself', () => {
    expect(dateParts('2026-03-01')).toEqual({ year: 2026, month: 3, day: 1, weekday: 6 })
    expect(dateParts('2026-05-04').weekday).toBe(0)
  })
})

describe('figures beside an entry', () => {
  it.each([
    [0, 1],
    [149, 1],
    [450, 2],
    [1200, 4],
  ])('%i words read in about %i minutes', (words, minutes) => {
    expect(readingMinutes(words)).toBe(minutes)
  })

  it.each([
    [0, ''],
    [45, '45m'],
    [65, '1h05m'],
    [600, '10h00m'],
  ])('%i recorded minutes show as %j', (minutes, text) => {
    expect(recordedTime(minutes)).toBe(text)
  })

  it.each([
    ['一二三四五六七八九十一二三', false, 320, true],
    ['一二三四五六七八九十一二三四', false, 320, false],
    ['一二三四五六七八九十一二三四', false, 342, true],
    ['abcdefghijklm', true, 320, true],
    ['一二三四五六七八', true, 320, false],
  ])('a title %j (thumbnail %s, sidebar %i) leaves room for the count: %s', (title, thumb, width, room) => {
    expect(titleLeavesRoomForCount(title, thumb, width)).toBe(room)
  })

  it.each([
    [1200, 1, 520],
    [200, 1, 300],
    [1000, 4, 178], // (1000 − 39) / (4 / 0.72) = 173: the lower bound
    [1600, 4, (1600 - 39) / (4 / 0.72)],
    [3000, 6, 240],
  ])('a gallery %i pixels wide with %i columns has rows of %d pixels', (width, columns, height) => {
    expect(galleryRowHeight(width, columns)).toBeCloseTo(height)
  })
})

describe('update times', () => {
  const today = '2026-05-10' // a Sunday
  it.each([
    [null, { kind: 'unknown' }],
    ['not a time', { kind: 'invalid' }],
    ['2026-05-10', { kind: 'today', time: null }],
    ['2026-05-09', { kind: 'weekday', weekday: 5, time: null }],
    ['2026-05-04', { kind: 'weekday', weekday: 0, time: null }],
    ['2026-05-03', { kind: 'date', date: '2026-05-03' }],
  ])('%j is named %j', (stamp, expected) => {
    expect(updateTimeOf(stamp, today)).toEqual(expected)
  })

  it('adds the two-digit local time to today and weekday forms', () => {
    const at = new Date(2026, 4, 10, 7, 5) // device-local 07:05 on the 10th
    expect(updateTimeOf(at.toISOString(), today)).toEqual({ kind: 'today', time: '07:05' })
  })
})
