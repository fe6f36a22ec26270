/**
 * The diary page's address: which tab, step, day and layout `/diary` shows,
 * read forgivingly from its query (a value that is not understood falls back),
 * and the addresses the diary's navigation pushes.
 */
import type { LocationQuery, LocationQueryRaw } from 'vue-router'

export type DiaryTab = 'today' | 'archive' | 'weekly'
export type DiarySurface = 'read' | 'edit'
export type DiaryStep = DiaryTab | DiarySurface
export type ArchiveLayout = 'list' | 'gallery'

export interface DiaryAddress {
  tab: DiaryTab
  surface: DiarySurface | null
  /** The surface when there is one, else the tab. */
  step: DiaryStep
  date: string | null
  origin: string | null
  layout: ArchiveLayout
}

export const DIARY_PATH = '/diary'

function first(value: LocationQuery[string] | undefined): string | null {
  const v = Array.isArray(value) ? value[0] : value
  return typeof v === 'string' ? v : null
}

/** A real calendar day written "YYYY-MM-DD". */
export function isCalendarDate(text: unknown): text is string {
  if (typeof text !== 'string' || !/^\d{4}-\d{2}-\d{2}$/.test(text)) return false
  const [y, m, d] = text.split('-').map(Number)
  if (y < 1 || m < 1 || m > 12 || d < 1) return false
  return d <= new Date(Date.UTC(y, m, 0)).getUTCDate()
}

export function parseDiaryAddress(query: LocationQuery): DiaryAddress {
  const tabText = first(query.tab)
  const tab: DiaryTab = tabText === 'archive' || tabText === 'weekly' ? tabText : 'today'
  const imprint = first(query.imprint)
  const surface: DiarySurface | null = imprint === 'read' || imprint === 'edit' ? imprint : null
  const date = first(query.date)
  const origin = first(query.imprintOrigin)
  return {
    tab,
    surface,
    step: surface ?? tab,
    date: isCalendarDate(date) ? date : null,
    origin: isCalendarDate(origin) ? origin : null,
    layout: first(query.layout) === 'gallery' ? 'gallery' : 'list',
  }
}

export function todayQuery(date: string): LocationQueryRaw {
  return { tab: 'today', date }
}

export function surfaceQuery(
  surface: DiarySurface,
  date: string,
  layout: ArchiveLayout,
  origin?: string | null,
): LocationQueryRaw {
  const query: LocationQueryRaw = { tab: 'archive', imprint: surface, date, layout }
  if (isCalendarDate(origin)) query.imprintOrigin = origin
  return query
}

/** The address `path?query` with the query's keys in a fixed order, for comparing addresses. */
export function addressText(path: string, query: LocationQueryRaw | LocationQuery): string {
  const keys = Object.keys(query)
    .filter((k) => query[k] !== undefined && query[k] !== null)
    .sort()
  if (!keys.length) return path
  const params = new URLSearchParams()
  for (const k of keys) params.append(k, String(Array.isArray(query[k]) ? query[k][0] : query[k]))
  return `${path}?${params.toString()}`
}

/** Whether `text` is an address of the diary page (what `imprintReturn` may hold). */
export function isDiaryAddress(text: unknown): text is string {
  return typeof text === 'string' && (text === DIARY_PATH || text.startsWith(`${DIARY_PATH}?`))
}

export function queryOfAddress(text: string): LocationQuery {
  const at = text.indexOf('?')
  const out: LocationQuery = {}
  if (at < 0) return out
  for (const [k, v] of new URLSearchParams(text.slice(at + 1))) out[k] = v
  return out
}

/**
 * Where "back" leads from an address: the return address its history entry
 * carries, else the today tab of the day it came from, else the archive.
 */
export function backTargetOf(imprintReturn: unknown, query: LocationQuery): string {
  if (isDiaryAddress(imprintReturn)) return imprintReturn
  const from = first(query.imprintFrom)
  const origin = first(query.imprintOrigin)
  const day = isCalendarDate(from) ? from : isCalendarDate(origin) ? origin : null
  if (day) return addressText(DIARY_PATH, todayQuery(day))
  return addressText(DIARY_PATH, { tab: 'archive' })
}

/** The step a diary address shows. */
export function stepOfAddress(text: string): DiaryStep {
  return parseDiaryAddress(queryOfAddress(text)).step
}
