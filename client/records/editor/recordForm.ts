// The record editor's form and the rules that turn it back into a record change. Pure: the dialog
// and its save step (useRecordEditor.ts) hold the state and talk to the stores.

import { deriveRecordTags, isValidNewTagPath, normalizeChipPath, RECORD_MAX_TAGS } from '@/tags/tagRules'
import { instantToWallClock, wallClockToInstant } from '@/core/time/timeZone'
import { recordTagList, type TimeRecord, type TimeRecordChanges } from '../types'

export const FOCUS_TIMER_SOURCE = 'focus_timer'
const FOCUS_TITLE_PREFIX = '待办：'

export interface RecordForm {
  /** Wall clock YYYY-MM-DDTHH:mm in the account zone. */
  start_time: string
  end_time: string
  content: string
  /** "#path" chips. */
  tags: string[]
  images: string[]
  rating: number
  todo_id: number | null
  import_source: string | null
}

export interface TitledTodo {
  id: number
  title: string
}

/** The origin a save keeps: the record's own, or the focus timer's for an older record that reads like one. */
export function originOnSave(record: TimeRecord, todos: readonly TitledTodo[]): string | null {
  if (record.import_source) return record.import_source
  const todo = record.todo_id === undefined ? undefined : todos.find((entry) => entry.id === record.todo_id)
  return todo && record.content === FOCUS_TITLE_PREFIX + todo.title ? FOCUS_TIMER_SOURCE : null
}

export function formFromRecord(record: TimeRecord, zone: string, todos: readonly TitledTodo[]): RecordForm {
  const chips: string[] = []
  for (const tag of recordTagList(record)) {
    const chip = `#${tag}`
    if (!chips.includes(chip)) chips.push(chip)
  }
  return {
    start_time: instantToWallClock(record.start_time, zone),
    end_time: instantToWallClock(record.end_time, zone),
    content: record.content,
    tags: chips,
    images: [...record.images],
    rating: record.rating,
    todo_id: record.todo_id ?? null,
    import_source: originOnSave(record, todos),
  }
}

/** An edited field's instant; the record's own value when the field is as it was opened. */
function fieldInstant(edited: string, opened: string, stored: string, zone: string): number {
  if (edited === opened) return Date.parse(stored)
  try {
    return Date.parse(wallClockToInstant(edited, zone))
  } catch {
    return Number.NaN
  }
}

/** Minutes between start and end as shown under the fields; null when there is nothing to show. */
export function formMinutes(
  form: RecordForm,
  opened: RecordForm,
  record: TimeRecord,
  zone: string,
): number | null {
  const start = fieldInstant(form.start_time, opened.start_time, record.start_time, zone)
  const end = fieldInstant(form.end_time, opened.end_time, record.end_time, zone)
  if (!Number.isFinite(start) || !Number.isFinite(end) || end <= start) return null
  return Math.floor((end - start) / 60000)
}

export type TypedTagOutcome =
  | { kind: 'invalid' }
  | { kind: 'tooMany' }
  | { kind: 'duplicate' }
  | { kind: 'added'; tags: string[]; tag: string }

/** Enter on a typed tag: refused, ignored as already chosen, or chosen in the library's spelling. */
export function chooseTypedTag(
  typed: string,
  chosen: readonly string[],
  library: readonly string[],
): TypedTagOutcome {
  if (!isValidNewTagPath(typed)) return { kind: 'invalid' }
  const path = normalizeChipPath(typed)
  const lower = path.toLowerCase()
  if (chosen.length >= RECORD_MAX_TAGS) return { kind: 'tooMany' }
  if (chosen.some((chip) => normalizeChipPath(chip).toLowerCase() === lower)) return { kind: 'duplicate' }
  const spelled = library.find((entry) => entry.toLowerCase() === lower) ?? path
  return { kind: 'added', tags: [...chosen, `#${spelled}`], tag: spelled }
}

/** Adds a tag picked from a list; the same outcomes as typing it. */
export function choosePickedTag(tag: string, chosen: readonly string[]): TypedTagOutcome {
  const lower = tag.toLowerCase()
  if (chosen.some((chip) => normalizeChipPath(chip).toLowerCase() === lower)) return { kind: 'duplicate' }
  if (chosen.length >= RECORD_MAX_TAGS) return { kind: 'tooMany' }
  return { kind: 'added', tags: [...chosen, `#${tag}`], tag }
}

export type SaveRefusal = 'badDate' | 'endBeforeStart'

export interface RecordUpdatePlan {
  changes: TimeRecordChanges
  /** Library paths to create first, one by one; a parent of another new path comes with it. */
  tagsToCreate: string[]
  /** Every path the save adds to the library, for the success text. */
  learned: string[]
}

/** The change a save sends, or why it cannot be sent. */
export function planRecordUpdate(
  form: RecordForm,
  opened: RecordForm,
  record: TimeRecord,
  zone: string,
  library: readonly string[],
): RecordUpdatePlan | { refusal: SaveRefusal } {
  const changes: TimeRecordChanges = {}
  let start = Date.parse(record.start_time)
  let end = Date.parse(record.end_time)
  for (const [field, value] of [
    ['start_time', form.start_time],
    ['end_time', form.end_time],
  ] as const) {
    if (value === opened[field]) continue
    let instant: string
    try {
      instant = wallClockToInstant(value, zone)
    } catch {
      return { refusal: 'badDate' }
    }
    changes[field] = instant
    if (field === 'start_time') start = Date.parse(instant)
    else end = Date.parse(instant)
  }
  if (!Number.isFinite(start) || !Number.isFinite(end)) return { refusal: 'badDate' }
  if (end <= start) return { refusal: 'endBeforeStart' }

  const derived = deriveRecordTags(form.tags, library)
  const learned = derived.newTags
  const tagsToCreate = learned.filter((path) => !learned.some((other) => other.startsWith(`${path}/`)))
  changes.content = form.content
  changes.tags = derived.tags
  changes.hierarchicalTags = derived.hierarchicalTags
  changes.images = [...form.images]
  changes.rating = form.rating
  changes.todo_id = form.todo_id
  if (form.import_source) changes.import_source = form.import_source
  return { changes, tagsToCreate, learned }
}

export const RATING_COLORS = ['#ccc', '#ff4444', '#ff8800', '#ffbb33', '#00C851', '#007E33'] as const

/** The colour of star `star` when the rating (or the hovered star) is `shown`. */
export function starColor(star: number, shown: number): string {
  return star <= shown ? RATING_COLORS[Math.max(0, Math.min(5, shown))] : RATING_COLORS[0]
}

export interface LinkCandidate extends TitledTodo {
  status: string
  completedAt?: string | null
}

/** The todos offered for linking: the open ones, the linked one, and on request those finished lately. */
export function linkChoices<T extends LinkCandidate>(
  all: readonly T[],
  linkedId: number | null,
  showCompleted: boolean,
  since: number,
): T[] {
  const chosen = all.filter((todo) => {
    if (todo.status === 'pending' || todo.status === 'in-progress') return true
    if (todo.id === linkedId) return true
    if (!showCompleted || todo.status !== 'completed' || !todo.completedAt) return false
    const done = Date.parse(todo.completedAt)
    return Number.isFinite(done) && done >= since
  })
  return chosen
}
