import { describe, expect, it } from 'vitest'
import {
  DEFAULT_FIELDS,
  affectedDates,
  fieldProblem,
  lengthText,
  rangeMinutes,
  shortName,
} from './quickButtonRules'

describe('quick button rules', () => {
  it.each([
    ['23:30', '07:00', '7h30m', ['2026-11-05', '2026-11-06']],
    ['09:00', '09:00', '0m', ['2026-11-05']],
    ['09:00', '11:00', '2h', ['2026-11-05']],
    ['12:00', '12:45', '45m', ['2026-11-05']],
  ])('%s–%s lasts %s and writes into %j', (start, end, length, dates) => {
    expect(lengthText(rangeMinutes(start, end))).toBe(length)
    expect(affectedDates('2026-11-05', start, end)).toEqual(dates)
  })

  it('shortens a name to two visible characters, keeping an emoji whole', () => {
    expect(shortName('睡眠时间')).toBe('睡眠')
    expect(shortName('👨‍👩‍👧早餐')).toBe('👨‍👩‍👧早')
  })

  it.each([
    [{ name: '  ' }, 'name'],
    [{ name: 'x'.repeat(51) }, 'nameLength'],
    [{ name: '睡觉', startTime: '24:00' }, 'times'],
    [{ name: '专注', useTimeRange: false, startTime: 'bad' }, null],
    [{ name: '读书', tags: ['a', 'b', 'c', 'd', 'e', 'f'] }, 'tags'],
    [{ name: '读书', tags: ['t'.repeat(61)] }, 'tags'],
    [{ name: '读书', tags: ['学习/阅读'] }, null],
  ])('%j is refused for %s', (fields, problem) => {
    expect(fieldProblem({ ...DEFAULT_FIELDS, ...fields })).toBe(problem)
  })
})
