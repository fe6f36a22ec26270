import { describe, expect, it } from 'vitest'
import { periodEnd, periodStart, type DiaryPeriod } from './useDiaryExports'

describe('diary export periods', () => {
  it.each<[DiaryPeriod, string, string | null, string | null]>([
    // A Sunday belongs to the week that began on the Monday before it.
    ['week', '2026-05-10', '2026-05-04', '2026-05-10'],
    ['week', '2026-05-04', '2026-05-04', '2026-05-10'],
    ['week', '2026-01-01', '2025-12-29', '2026-01-04'],
    ['month', '2026-02-14', '2026-02-01', '2026-02-28'],
    ['month', '2028-02-29', '2028-02-01', '2028-02-29'],
    ['year', '2026-07-01', '2026-01-01', '2026-12-31'],
    ['all', '2026-07-01', null, null],
  ])('%s holding %s runs from %s to %s', (period, today, from, to) => {
    expect(periodStart(period, today)).toBe(from)
    expect(periodEnd(period, today)).toBe(to)
  })
})
