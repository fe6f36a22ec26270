/**
 * Time records in the todo search, without Vue: when records are searched at all, the requests
 * sent for a query, how the replies merge into one ranked list, and where a hit leads.
 *
 * Records have no status or quadrant, and the completion-date basis is about completed todos, so
 * any of those filters leaves records out. A query is sent twice: as words (matched in a record's
 * text) and, when it is one word, as a tag (matched on the tag and its children).
 */
import type { RecordSearchQuery } from '@/records/api'
import { instantToWallClock } from '@/core/time/timeZone'
import type { WireRecord } from '@/records/types'
import { MAX_QUERY_LENGTH, type SearchFilters, type SearchTarget } from './searchModel'

/** Each request asks for at most this many; the merged list shows at most `RECORD_HITS_SHOWN`. */
export const RECORD_REQUEST_LIMIT = 50
export const RECORD_HITS_SHOWN = 20

export interface RecordHit {
  id: number
  /** The record's text (its content, else the line it was typed as). */
  title: string
  tags: string[]
  /** Day and times in the account time zone. */
  day: string
  start: string
  end: string
  rank: number
  startMs: number
}

export function recordSearchRequests(query: string, f: SearchFilters): RecordSearchQuery[] {
  const text = query.trim().slice(0, MAX_QUERY_LENGTH)
  if (!text || f.basis !== 'taskDate' || f.statuses.length > 0 || f.quadrant) return []
  const range: RecordSearchQuery = { limit: RECORD_REQUEST_LIMIT }
  if (f.from) range.dateFrom = f.from
  if (f.to) range.dateTo = f.to
  const requests: RecordSearchQuery[] = []
  const words = text.replace(/^#+/, '')
  if (words) requests.push({ ...range, keyword: words })
  if (words && !/\s/.test(words)) requests.push({ ...range, tags: words })
  return requests
}

const fold = (text: string) => text.toLocaleLowerCase()

/**
 * The rank of a record for the query, lower first: 0 its text is the query, 1 its text begins with
 * it, 2 its text holds it, 3 one of its tags is it, 4 it matched otherwise (a child tag, the typed
 * line).
 */
export function recordRank(title: string, tags: readonly string[], query: string): number {
  const needle = fold(query.trim().replace(/^#+/, ''))
  const text = fold(title.trim())
  if (needle && text === needle) return 0
  if (needle && text.startsWith(needle)) return 1
  if (needle && text.includes(needle)) return 2
  if (tags.some((tag) => fold(tag) === needle)) return 3
  return 4
}

function instantMs(value: unknown): number {
  if (typeof value === 'number') return value
  if (typeof value === 'string') return Date.parse(value)
  return Number.NaN
}

/**
 * One list from the replies of every request: each record once, ranked by `recordRank`, then the
 * newest start first, then the higher id; records without an id or a readable start are dropped.
 */
export function mergeRecordHits(
  query: string,
  replies: readonly (readonly WireRecord[])[],
  timeZone: string,
): RecordHit[] {
  const byId = new Map<number, RecordHit>()
  for (const list of replies) {
    for (const record of list) {
      const id = Number(record.id)
      const startMs = instantMs(record.startTime)
      if (!Number.isSafeInteger(id) || id <= 0 || byId.has(id) || Number.isNaN(startMs)) continue
      const startWall = instantToWallClock(startMs, timeZone)
      if (!startWall) continue
      const endWall = instantToWallClock(instantMs(record.endTime), timeZone)
      const title = (record.content?.trim() || record.originalText?.trim() || '').slice(0, 200)
      const tags = Array.isArray(record.tags) ? record.tags.filter((t) => typeof t === 'string') : []
      byId.set(id, {
        id,
        title,
        tags,
        day: startWall.slice(0, 10),
        start: startWall.slice(11, 16),
        end: endWall.slice(11, 16),
        rank: recordRank(title, tags, query),
        startMs,
      })
    }
  }
  return [...byId.values()]
    .sort((a, b) => a.rank - b.rank || b.startMs - a.startMs || b.id - a.id)
    .slice(0, RECORD_HITS_SHOWN)
}

/** A record opens on the record page, on its day, highlighted. */
export function recordTarget(hit: RecordHit): SearchTarget {
  return { path: '/app', query: { date: hit.day, highlight: String(hit.id), view: 'day' } }
}
