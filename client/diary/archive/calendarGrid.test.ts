import { describe, expect, it } from 'vitest'
import { clampOffset, monthCells, seasonOf, shiftMonth } from './calendarGrid'

describe('the theme calendar grid', () => {
  it('starts weeks on Monday and fills the last week', () => {
    const may = monthCells(2026, 5) // 1 May 2026 is a Friday
    expect(may.slice(0, 5)).toEqual([null, null, null, null, '2026-05-01'])
    expect(may.length % 7).toBe(0)
    expect(may.filter(Boolean)).toHaveLength(31)
    expect(monthCells(2024, 2).filter(Boolean)).toHaveLength(29)
    expect(monthCells(2026, 6)[0]).toBe('2026-06-01') // a Monday
  })

  it.each([
    [2026, 12, 1, { year: 2027, month: 1 }],
    [2026, 1, -1, { year: 2025, month: 12 }],
    [2026, 5, 0, { year: 2026, month: 5 }],
  ])('%i-%i moved by %i is %j', (year, month, by, expected) => {
    expect(shiftMonth(year, month, by)).toEqual(expected)
  })

  it.each([
    [3, 'spring'],
    [4, 'summer'],
    [9, 'autumn'],
    [10, 'winter'],
  ])('month %i is tinted %s', (month, season) => {
    expect(seasonOf(month)).toBe(season)
  })

  it.each([
    [5000, 0, { x: 1280 - 80 - 400, y: 0 }],
    [-5000, 0, { x: 80 - 480 - 400, y: 0 }],
    [0, -500, { x: 0, y: -100 }],
    [0, 5000, { x: 0, y: 800 - 60 - 100 }],
    [10, 20, { x: 10, y: 20 }],
  ])('a dialog dragged by (%i, %i) stays at %j', (x, y, expected) => {
    expect(clampOffset(x, y, { left: 400, top: 100, width: 480 }, { width: 1280, height: 800 })).toEqual(
      expected,
    )
  })
})
