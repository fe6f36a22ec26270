import { describe, expect, it } from 'vitest'
import {
  elapsedParts,
  endRefusal,
  isOverdue,
  readOpenRecord,
  recordsForEnd,
  startLabel,
  type OpenRecord,
} from './openRecord'
import { at, DAY, ZONE } from './testService'

const MIN = 60_000
const writing: OpenRecord = {
  content: '写作 #创作/小说',
  startTime: at(DAY, '23:00'),
  createdAt: at(DAY, '23:00'),
}
const startMs = Date.parse(writing.startTime)

describe('reading the stored open record', () => {
  it.each([
    ['nothing', undefined],
    ['null', null],
    ['a blank content', { content: '  ', startTime: writing.startTime }],
    ['an unreadable start', { content: '写作', startTime: 'soon' }],
    ['a start that is not text', { content: '写作', startTime: 5 }],
  ])('treats %s as no open record', (_name, value) => {
    expect(readOpenRecord({ openRecord: value })).toBeNull()
  })

  it('keeps a record without a creation time, dated at its start', () => {
    expect(readOpenRecord({ openRecord: { content: '写作', startTime: writing.startTime } })).toEqual({
      content: '写作',
      startTime: writing.startTime,
      createdAt: writing.startTime,
    })
  })
})

describe('when an open record may end', () => {
  it.each([
    ['before the start', -MIN, 'tooShort'],
    ['59 seconds after the start', 59_000, 'tooShort'],
    ['1 minute after the start', MIN, null],
    ['exactly 24 hours after the start', 24 * 60 * MIN, null],
    ['24 hours and 1 minute after the start', (24 * 60 + 1) * MIN, 'tooLong'],
  ])('an end %s is %s', (_name, offset, refusal) => {
    expect(endRefusal(writing, startMs + offset)).toBe(refusal)
  })

  it('counts as overdue only past 24 hours', () => {
    expect(isOverdue(writing, startMs + 24 * 60 * MIN)).toBe(false)
    expect(isOverdue(writing, startMs + 24 * 60 * MIN + 1000)).toBe(true)
  })
})

describe('the records an end saves', () => {
  it('splits a span past midnight into two records on their own days', () => {
    const records = recordsForEnd(writing, Date.parse(at('2026-03-11', '00:30')), ZONE, ['创作'])
    expect(records.map((r) => [r.start_time, r.end_time])).toEqual([
      [at(DAY, '23:00'), at('2026-03-11', '00:00')],
      [at('2026-03-11', '00:00'), at('2026-03-11', '00:30')],
    ])
    expect(records[0]).toMatchObject({
      content: '写作',
      tags: ['创作'],
      hierarchicalTags: [{ full: '创作/小说', primary: '创作', secondary: '小说' }],
      original_text: '23:00-00:30 写作 #创作/小说',
    })
  })

  it('keeps a span ending at midnight as one record', () => {
    const records = recordsForEnd(writing, Date.parse(at('2026-03-11', '00:00')), ZONE, [])
    expect(records).toHaveLength(1)
    expect(records[0].end_time).toBe(at('2026-03-11', '00:00'))
  })

  it('saves a whole 24 hours as the two parts of the day', () => {
    const morning: OpenRecord = { ...writing, startTime: at(DAY, '10:00') }
    const records = recordsForEnd(morning, Date.parse(at('2026-03-11', '10:00')), ZONE, [])
    const minutes = records.map((r) => (Date.parse(r.end_time) - Date.parse(r.start_time)) / MIN)
    expect(minutes).toEqual([14 * 60, 10 * 60])
  })
})

describe('what the card shows', () => {
  it.each([
    ['the same day', at(DAY, '23:40'), { today: true, time: '23:00' }],
    ['the next day', at('2026-03-11', '08:00'), { today: false, month: 3, day: 10, time: '23:00' }],
  ])('names the start on %s', (_name, now, label) => {
    expect(startLabel(writing, Date.parse(now), ZONE)).toEqual(label)
  })

  it.each([
    [30_000, { hours: 0, minutes: 0 }],
    [59 * MIN + 59_000, { hours: 0, minutes: 59 }],
    [125 * MIN, { hours: 2, minutes: 5 }],
    [-5 * MIN, { hours: 0, minutes: 0 }],
  ])('counts %i ms as whole hours and minutes', (offset, parts) => {
    expect(elapsedParts(writing, startMs + offset)).toEqual(parts)
  })
})
