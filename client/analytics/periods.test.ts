import { describe, expect, it } from 'vitest'
import { daysBetween, periodRange } from './periods'

describe('analytics periods', () => {
  it.each([
    [
      'week on a Sunday runs from the Monday six days earlier',
      'week',
      '2026-11-08',
      '2026-11-02',
      '2026-11-08',
    ],
    ['week on a Monday is that day alone', 'week', '2026-11-02', '2026-11-02', '2026-11-02'],
    ['last week is Monday to Sunday', 'lastWeek', '2026-11-04', '2026-10-26', '2026-11-01'],
    [
      'last quarter in February is the previous year’s fourth',
      'lastQuarter',
      '2026-02-10',
      '2025-10-01',
      '2025-12-31',
    ],
    ['quarter starts in its first month', 'quarter', '2026-08-15', '2026-07-01', '2026-08-15'],
    ['last month in January is December', 'lastMonth', '2026-01-20', '2025-12-01', '2025-12-31'],
    ['last month of a leap March ends on the 29th', 'lastMonth', '2028-03-03', '2028-02-01', '2028-02-29'],
    ['yesterday crosses a year', 'yesterday', '2026-01-01', '2025-12-31', '2025-12-31'],
    ['an unknown key behaves as this month', 'fortnight', '2026-11-20', '2026-11-01', '2026-11-20'],
    ['all starts in 2015', 'all', '2026-11-20', '2015-01-01', '2026-11-20'],
  ])('%s', (_name, key, today, start, end) => {
    expect(periodRange(key, today)).toEqual({ start, end })
  })

  it('loads nothing for a custom range until both ends are set and ordered', () => {
    expect(periodRange('customRange', '2026-11-20', '2026-11-01', '')).toBeNull()
    expect(periodRange('customRange', '2026-11-20', '2026-11-05', '2026-11-01')).toBeNull()
    expect(periodRange('customRange', '2026-11-20', '2026-11-01', '2026-11-05')).toEqual({
      start: '2026-11-01',
      end: '2026-11-05',
    })
  })

  it('counts the days of a period inclusively, across a clock change', () => {
    expect(daysBetween('2026-03-23', '2026-03-29')).toBe(7)
    expect(daysBetween('2026-10-20', '2026-10-30')).toBe(11)
  })
})
