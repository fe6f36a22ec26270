/**
 * The time record in its two forms: the service's camelCase wire form and the
 * snake_case client form that every record view and store holds.
 */

import type { HierarchicalTag } from '@/tags/tagRules'

export type { HierarchicalTag }
// The tag reading rules are shared with todos and quick buttons; records re-export them.
export { recordMainTag, recordTagList } from '@/tags/tagRules'

/** Where a record or review was saved. */
export interface CaptureLocation {
  latitude: number
  longitude: number
  accuracy: number | null
  label?: string
  source: 'browser'
  capturedAt: string
}

/** A record as the service sends and receives it. */
export interface WireRecord {
  id?: number
  userId?: number
  startTime?: unknown
  endTime?: unknown
  content?: string | null
  tags?: string[] | null
  hierarchicalTags?: HierarchicalTag[] | null
  originalText?: string | null
  images?: string[] | null
  rating?: number | null
  todoId?: number | null
  importSource?: string | null
  captureLocation?: CaptureLocation | null
  createdAt?: string | null
  updatedAt?: string | null
  duration?: number | null
}

/** A record as the client holds it. */
export interface TimeRecord {
  id: number
  user_id: number
  start_time: string
  end_time: string
  content: string
  tags: string[]
  hierarchicalTags: HierarchicalTag[]
  original_text: string
  images: string[]
  rating: number
  todo_id?: number
  import_source: string | null
  capture_location: CaptureLocation | null
  created_at: string
  updated_at?: string
  duration?: number
}

/** The body sent to create a record. */
export interface WireRecordInput {
  startTime: string
  endTime: string
  content: string
  tags: string[]
  hierarchicalTags: HierarchicalTag[]
  originalText?: string
  images: string[]
  rating: number
  todoId?: number | null
  importSource?: string
  captureLocation?: CaptureLocation | null
}

/** What a caller hands to `saveRecords`: a client record not yet stored. */
export type TimeRecordDraft = Partial<TimeRecord> & Pick<TimeRecord, 'start_time' | 'end_time' | 'content'>

export interface Pagination {
  total: number
  pages: number
  page?: number
  limit?: number
}

function instantText(value: unknown, now: () => Date): string {
  if (typeof value === 'string') return value
  if (value instanceof Date && !Number.isNaN(value.getTime())) return value.toISOString()
  if (typeof value === 'number' && Number.isFinite(value)) return new Date(value).toISOString()
  if (value !== undefined && value !== null) {
    const parsed = new Date(String(value))
    if (!Number.isNaN(parsed.getTime())) return parsed.toISOString()
  }
  return now().toISOString()
}

function stringList(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((v): v is string => typeof v === 'string') : []
}

function hierarchicalList(value: unknown): HierarchicalTag[] {
  if (!Array.isArray(value)) return []
  return value.filter(
    (v): v is HierarchicalTag =>
      typeof v === 'object' && v !== null && typeof (v as HierarchicalTag).full === 'string',
  )
}

/** Turns a service record into the client form; missing fields get their empty values. */
export function normaliseRecord(wire: WireRecord, now: () => Date = () => new Date()): TimeRecord {
  const record: TimeRecord = {
    id: Number(wire.id),
    user_id: Number(wire.userId),
    start_time: instantText(wire.startTime, now),
    end_time: instantText(wire.endTime, now),
    content: typeof wire.content === 'string' ? wire.content : '',
    tags: stringList(wire.tags),
    hierarchicalTags: hierarchicalList(wire.hierarchicalTags),
    original_text: typeof wire.originalText === 'string' ? wire.originalText : '',
    images: stringList(wire.images),
    rating: typeof wire.rating === 'number' && Number.isFinite(wire.rating) ? wire.rating : 0,
    import_source: wire.importSource ?? null,
    capture_location: wire.captureLocation ?? null,
    created_at: typeof wire.createdAt === 'string' ? wire.createdAt : now().toISOString(),
  }
  if (wire.todoId !== null && wire.todoId !== undefined) record.todo_id = wire.todoId
  if (typeof wire.updatedAt === 'string') record.updated_at = wire.updatedAt
  if (typeof wire.duration === 'number') record.duration = wire.duration
  return record
}

/** The create body of a client record. */
export function toWireRecord(record: TimeRecordDraft): WireRecordInput {
  const body: WireRecordInput = {
    startTime: record.start_time,
    endTime: record.end_time,
    content: record.content ?? '',
    tags: record.tags ?? [],
    hierarchicalTags: record.hierarchicalTags ?? [],
    originalText: record.original_text,
    images: record.images ?? [],
    rating: record.rating ?? 0,
    todoId: record.todo_id,
  }
  if (record.import_source) body.importSource = record.import_source
  if (record.capture_location !== undefined) body.captureLocation = record.capture_location
  return body
}

/** Changes to an existing record, in client form. */
export type TimeRecordChanges = Partial<
  Pick<
    TimeRecord,
    | 'start_time'
    | 'end_time'
    | 'content'
    | 'original_text'
    | 'tags'
    | 'hierarchicalTags'
    | 'images'
    | 'rating'
    | 'import_source'
    | 'capture_location'
  >
> & { todo_id?: number | null }

/**
 * The PUT body: texts are sent only when non-empty (an empty text would wipe
 * the record), lists whenever given (an empty list clears them), and the
 * nullable fields whenever given, null included.
 */
export function toWireChanges(changes: TimeRecordChanges): Record<string, unknown> {
  const body: Record<string, unknown> = {}
  const texts: [keyof TimeRecordChanges, string][] = [
    ['start_time', 'startTime'],
    ['end_time', 'endTime'],
    ['content', 'content'],
    ['original_text', 'originalText'],
  ]
  for (const [from, to] of texts) {
    const value = changes[from]
    if (typeof value === 'string' && value !== '') body[to] = value
  }
  if (changes.tags !== undefined) body.tags = changes.tags
  if (changes.hierarchicalTags !== undefined) body.hierarchicalTags = changes.hierarchicalTags
  if (changes.images !== undefined) body.images = changes.images
  const nullable: [keyof TimeRecordChanges, string][] = [
    ['rating', 'rating'],
    ['todo_id', 'todoId'],
    ['import_source', 'importSource'],
    ['capture_location', 'captureLocation'],
  ]
  for (const [from, to] of nullable) {
    if (from in changes && changes[from] !== undefined) body[to] = changes[from]
  }
  return body
}

/** Newest start first; unreadable starts sort last. */
export function compareNewestFirst(a: TimeRecord, b: TimeRecord): number {
  const ta = startMillis(a)
  const tb = startMillis(b)
  if (ta === tb) return 0
  return tb > ta ? 1 : -1
}

function startMillis(record: TimeRecord): number {
  const ms = Date.parse(record.start_time)
  return Number.isNaN(ms) ? -Infinity : ms
}
