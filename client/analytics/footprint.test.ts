import { describe, expect, it } from 'vitest'
import type { TimeRecord } from '@/records/types'
import { cityEntries, coverage, formatMeasure, markerPosition } from './footprint'

function rec(
  start: string,
  minutes: number,
  loc: { latitude: number; longitude: number; label?: string } | null,
) {
  const end = new Date(Date.parse(start) + minutes * 60000).toISOString()
  return {
    start_time: start,
    end_time: end,
    capture_location: loc && { ...loc, accuracy: null, source: 'browser', capturedAt: start },
  } as unknown as TimeRecord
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
  const records = [
    rec('2026-11-01T01:00:00.000Z', 30, { latitude: 31.2, longitude: 121.4, label: ' 上海 ' }),
    rec('2026-11-02T01:00:00.000Z', 90, { latitude: 31.3, longitude: 121.6, label: '上海' }),
    rec('2026-11-02T05:00:00.000Z', 200, { latitude: 39.9, longitude: 116.4, label: '北京' }),
    rec('2026-11-03T01:00:00.000Z', 10, { latitude: 35.6, longitude: 139.7, label: '东京' }),
    rec('2026-11-03T02:00:00.000Z', 10, { latitude: 30.5, longitude: 114.3 }),
    rec('2026-11-03T03:00:00.000Z', 10, null),
  ]

  it('merges one city’s records at their average point and leaves places outside the map out', () => {
    const cities = cityEntries(records, 'count')
    expect(cities.map((c) => c.city)).toEqual(['上海', '北京', '未识别城市'])
    expect(cities[0]).toMatchObject({ recordCount: 2, totalMinutes: 120, activeDays: 2, intensity: 1 })
    expect(cities[0].latitude).toBeCloseTo(31.25)
    expect(cities[0].longitude).toBeCloseTo(121.5)
    expect(coverage(records)).toBe(83) // 5 of 6 located, Tokyo included
  })

  it('re-ranks and rescales by the chosen measure', () => {
    const byTime = cityEntries(records, 'duration')
    expect(byTime[0].city).toBe('北京')
    expect(byTime[1].intensity).toBeCloseTo(120 / 200)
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
