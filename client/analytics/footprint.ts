/**
 * The location footprint: the period's cities (the service groups the records
 * by the city saved with them), ranked by a measure, and placed on the
 * footprint's map frame (Web Mercator, zoom 4, 1024 × 640 units centred on
 * 104.1954° E, 35.8617° N).
 */

export const UNKNOWN_CITY = '未识别城市'
export type FootprintMeasure = 'count' | 'duration' | 'days'

export interface CityEntry {
  city: string
  latitude: number
  longitude: number
  recordCount: number
  totalMinutes: number
  activeDays: number
  firstSeenAt: string
  lastSeenAt: string
  intensity: number
}

/** A city's totals as the service sums them, before the ranking. */
export type CityTotals = Omit<CityEntry, 'intensity'>

/** The period's footprint from the service: its record counts and its cities, newest first. */
export interface FootprintTotals {
  records: number
  located: number
  cities: CityTotals[]
}

export function measureValue(entry: CityTotals, measure: FootprintMeasure): number {
  return measure === 'duration'
    ? entry.totalMinutes
    : measure === 'days'
      ? entry.activeDays
      : entry.recordCount
}

/** The cities by the chosen measure, largest first, each with its share of the largest. */
export function rankCities(cities: CityTotals[], measure: FootprintMeasure): CityEntry[] {
  const max = Math.max(1, ...cities.map((c) => measureValue(c, measure)))
  return cities
    .map((c) => ({ ...c, intensity: measureValue(c, measure) / max }))
    .sort((a, b) => measureValue(b, measure) - measureValue(a, measure))
}

const WORLD = 256 * 2 ** 4
const MAX_LAT = 85.05112878

export function project(longitude: number, latitude: number): { x: number; y: number } {
  const phi = (Math.max(-MAX_LAT, Math.min(MAX_LAT, latitude)) * Math.PI) / 180
  const s = Math.sin(phi)
  return {
    x: ((longitude + 180) / 360) * WORLD,
    y: (0.5 - Math.log((1 + s) / (1 - s)) / (4 * Math.PI)) * WORLD,
  }
}

const CENTRE = project(104.1954, 35.8617)
const clamp = (v: number, lo: number, hi: number) => Math.max(lo, Math.min(hi, v))

/** The marker's position as percentages of the map frame. */
export function markerPosition(longitude: number, latitude: number): { left: number; top: number } {
  const p = project(longitude, latitude)
  return {
    left: clamp(((p.x - CENTRE.x + 512) / 1024) * 100, 2, 98),
    top: clamp(((p.y - CENTRE.y + 320) / 640) * 100, 3, 97),
  }
}

export function markerLook(intensity: number): { scale: string; opacity: string } {
  const s = Math.sqrt(intensity)
  return { scale: (0.72 + 0.78 * s).toFixed(2), opacity: (0.48 + 0.52 * s).toFixed(2) }
}

/** 12次 · 3天 · 45分钟 · 1小时15分钟 · 2小时, through the page's texts. */
export function formatMeasure(
  value: number,
  measure: FootprintMeasure,
  t: (key: string, values?: Record<string, unknown>) => string,
): string {
  if (measure === 'count') return t('analytics.footprint.times', { n: value })
  if (measure === 'days') return t('analytics.footprint.dayUnit', { n: value })
  if (value < 60) return t('analytics.footprint.minutes', { n: value })
  const h = Math.floor(value / 60)
  const m = value % 60
  return m ? t('analytics.footprint.hoursMinutes', { h, m }) : t('analytics.footprint.hours', { h })
}

export function coverage(footprint: FootprintTotals): number {
  return footprint.records ? Math.round((footprint.located / footprint.records) * 100) : 0
}
