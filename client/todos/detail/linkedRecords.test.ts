// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { formatMinutes, linkedRecordGroups, recordTagColour } from './linkedRecords'

describe('the linked records', () => {
  it('groups records newest first by their day in the account zone', () => {
    const groups = linkedRecordGroups(
      [
        { id: 1, startTime: '2026-03-09T01:00:00.000Z', endTime: '2026-03-09T01:40:00.000Z', content: 'a' },
        { id: 2, startTime: '2026-03-10T06:00:00.000Z', endTime: '2026-03-10T07:05:00.000Z', content: 'b' },
        { id: 3, startTime: 'nonsense', endTime: '2026-03-10T07:05:00.000Z', content: 'c' },
      ],
      'Asia/Shanghai',
      '2026-03-10',
    )
    expect(
      groups.map((group) => [group.label, group.records.map((r) => r.id), Math.round(group.minutes)]),
    ).toEqual([
      ['今天 (3月10日)', [2], 65],
      ['昨天 (3月9日)', [1], 40],
    ])
    expect(groups[0].records[0]).toMatchObject({ start: '14:00', end: '15:05' })
  })

  it.each([
    [59.6, '1小时'],
    [45, '45分钟'],
    [125, '2小时5分钟'],
  ])('%f minutes read %s', (minutes, text) => {
    expect(formatMinutes(minutes)).toBe(text)
  })

  it('colours a tag by the user first, then by a stable hash of its first level', () => {
    expect(recordTagColour('工作/周报', { 工作: '#123456' })).toBe('#123456')
    expect(recordTagColour('a/b', {})).toBe(recordTagColour('a', {}))
  })
})
