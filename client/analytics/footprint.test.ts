import { describe, expect, it } from 'vitest'
import { coverage, formatMeasure, markerPosition, rankCities } from './footprint'
import type { CityTotals } from './footprint'

function city(name: string, recordCount: number, totalMinutes: number, activeDays: number): CityTotals {
  return {
    city: name,
    latitude: 31.2,
    longitude: 121.4,
    recordCount,
    totalMinutes,
    activeDays,
    firstSeenAt: '2026-11-01T01:00:00.000Z',
    lastSeenAt: '2026-11-02T01:00:00.000Z',
  }
}

const zh = (key: string, v: Record<string, unknown> = {}) =>
  ({
    'analytics.footprint.times': `${v.n}次`,
    'analytics.footprint.dayUnit': `${v.n}天`,
    'analytics.footprint.minutes': `${v.n}分钟`,
    'analytics.footprint.hours': `${v.h}小时`,
    'analytics.footprint.hoursMinutes': `${v.h}小时${v.m}分钟`,
  })[key] ?? key

describe('location footprint', () => {
  // As the service lists them: newest city first.
  const cities = [city('未识别城市', 1, 10, 1), city('北京', 1, 200, 1), city('上海', 2, 120, 2)]

  it('ranks the cities by the chosen measure, scaled to the largest, keeping ties in their order', () => {
    expect(rankCities(cities, 'count').map((c) => [c.city, c.intensity])).toEqual([
      ['上海', 1],
      ['未识别城市', 0.5],
      ['北京', 0.5],
    ])
    const byTime = rankCities(cities, 'duration')
    expect(byTime.map((c) => c.city)).toEqual(['北京', '上海', '未识别城市'])
    expect(byTime[1].intensity).toBeCloseTo(120 / 200)
    expect(rankCities(cities, 'days')[0].city).toBe('上海')
  })

  it('gives the share of located records, 0 without records', () => {
    expect(coverage({ records: 6, located: 5, cities })).toBe(83)
    expect(coverage({ records: 0, located: 0, cities: [] })).toBe(0)
  })

  it('places the frame centre in the middle and clamps far places to the edge', () => {
    const centre = markerPosition(104.1954, 35.8617)
    expect(centre.left).toBeCloseTo(50)
    expect(centre.top).toBeCloseTo(50)
    expect(markerPosition(170, -40)).toEqual({ left: 98, top: 97 })
  })

  it.each([
    [75, 'duration', '1小时15分钟'],
    [120, 'duration', '2小时'],
    [45, 'duration', '45分钟'],
    [3, 'count', '3次'],
    [2, 'days', '2天'],
  ] as const)('writes %s under %s as %s', (value, measure, text) => {
    expect(formatMeasure(value, measure, zh)).toBe(text)
  })
})
