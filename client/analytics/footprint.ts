/**
 * The location footprint: the period's records grouped by the city saved
 * with them, ranked by a measure, and placed on the footprint's map frame
 * (Web Mercator, zoom 4, 1024 × 640 units centred on 104.1954° E, 35.8617° N).
 */
import type { TimeRecord } from '@/records/types'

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

interface LocationLike {
  latitude?: unknown
  longitude?: unknown
  label?: unknown
}

function locationOf(record: TimeRecord): LocationLike | null {
  const loose = record as unknown as { captureLocation?: LocationLike | null }
  return (record.capture_location as LocationLike | null) ?? loose.captureLocation ?? null
}

export function isLocated(record: TimeRecord): boolean {
  const loc = locationOf(record)
  return !!loc && Number.isFinite(loc.latitude) && Number.isFinite(loc.longitude)
}

export function recordMinutes(record: TimeRecord): number {
  const span = Date.parse(record.end_time) - Date.parse(record.start_time)
  return Number.isFinite(span) && span > 0 ? Math.round(span / 60000) : 0
}

export function measureValue(entry: CityEntry, measure: FootprintMeasure): number {
  return measure === 'duration'
    ? entry.totalMinutes
    : measure === 'days'
      ? entry.activeDays
      : entry.recordCount
}

export function cityEntries(records: TimeRecord[], measure: FootprintMeasure): CityEntry[] {
  const groups = new Map<
    string,
    { lat: number; lon: number; n: number; minutes: number; days: Set<string>; first: string; last: string }
  >()
  for (const record of records) {
    if (!isLocated(record)) continue
    const loc = locationOf(record)!
    const lat = loc.latitude as number
    const lon = loc.longitude as number
    if (lon < 72 || lon > 136 || lat < 16 || lat > 55) continue
    const city = (typeof loc.label === 'string' && loc.label.trim()) || UNKNOWN_CITY
    const start = String(record.start_time ?? '')
    let g = groups.get(city)
    if (!g) {
      g = { lat: 0, lon: 0, n: 0, minutes: 0, days: new Set(), first: start, last: start }
      groups.set(city, g)
    }
    g.lat += lat
    g.lon += lon
    g.n += 1
    g.minutes += recordMinutes(record)
    g.days.add(start.slice(0, 10))
    if (start < g.first) g.first = start
    if (start > g.last) g.last = start
  }
  const entries: CityEntry[] = [...groups].map(([city, g]) => ({
    city,
    latitude: g.lat / g.n,
    longitude: g.lon / g.n,
    recordCount: g.n,
    totalMinutes: g.minutes,
    activeDays: g.days.size,
    firstSeenAt: g.first,
    lastSeenAt: g.last,
    intensity: 0,
  }))
  const max = Math.max(1, ...entries.map((e) => measureValue(e, measure)))
  for (const e of entries) e.intensity = measureValue(e, measure) / max
  return entries.sort((a, b) => measureValue(b, measure) - measureValue(a, measure))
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

export function coverage(records: TimeRecord[]): number {
  if (!records.length) return 0
  return Math.round((records.filter(isLocated).length / records.length) * 100)
}
