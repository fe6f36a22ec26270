// Proposal cards: what an item of the parse reply shows, what blocks its confirmation, and the
// bodies it is saved with. Pure: no store, no requests.

import type { ItemType, ParseItem, ParseItemData } from './types'

export type CardStatus = 'pending' | 'confirmed' | 'cancelled'
export type FieldLabel = 'start' | 'end' | 'date' | 'time'

export interface CardField {
  label: FieldLabel
  value: string
}

export interface TagChip {
  name: string
  isNew: boolean
}

export interface Card {
  id: number
  type: ItemType
  data: ParseItemData
  title: string
  fields: CardField[]
  ambiguous: boolean
  chips: TagChip[]
  selected: string[]
  status: CardStatus
  note: string
}

export type BlockingProblem = 'noTime' | 'noContent' | null

const text = (value: unknown): string => (typeof value === 'string' ? value.trim() : '')

export function titleOf(type: ItemType, data: ParseItemData): string {
  return type === 'record' ? text(data.content) || text(data.title) : text(data.title) || text(data.content)
}

export function fieldsOf(type: ItemType, data: ParseItemData): CardField[] {
  if (type === 'inbox') return []
  const start = text(data.startTime)
  const end = text(data.endTime)
  if (start && end) {
    return [
      { label: 'start', value: start },
      { label: 'end', value: end },
    ]
  }
  if (type === 'todo') {
    const fields: CardField[] = []
    if (text(data.taskDate)) fields.push({ label: 'date', value: text(data.taskDate) })
    if (text(data.dueTime)) fields.push({ label: 'time', value: text(data.dueTime) })
    return fields
  }
  return start ? [{ label: 'start', value: start }] : []
}

function chipsOf(item: ParseItem): TagChip[] {
  const seen = new Set<string>()
  const chips: TagChip[] = []
  const add = (list: unknown[] | undefined, isNew: boolean) => {
    for (const entry of list ?? []) {
      const name = text(entry)
      if (!name || seen.has(name)) continue
      seen.add(name)
      chips.push({ name, isNew })
    }
  }
  add(item.suggestedTags, false)
  add(item.newSuggestedTags, true)
  return chips
}

export function buildCard(item: ParseItem, id: number): Card {
  const type: ItemType = item.type === 'record' || item.type === 'todo' ? item.type : 'inbox'
  const data = item.data ?? {}
  const chips = chipsOf(item)
  return {
    id,
    type,
    data,
    title: titleOf(type, data),
    fields: fieldsOf(type, data),
    ambiguous: item.typeCertainty !== 'explicit' && (type === 'record' || type === 'todo'),
    chips,
    selected: chips.length ? [chips[0].name] : [],
    status: 'pending',
    note: text(item.note),
  }
}

export function hasBothTimes(card: Pick<Card, 'data'>): boolean {
  return !!text(card.data.startTime) && !!text(card.data.endTime)
}

/** The type switch of an ambiguous card: title and fields follow the new type. */
export function retype(card: Card, type: 'record' | 'todo'): Card {
  return { ...card, type, title: titleOf(type, card.data), fields: fieldsOf(type, card.data) }
}

export function blockingProblem(card: Card): BlockingProblem {
  if (card.type === 'record' && !hasBothTimes(card)) return 'noTime'
  if (!card.title && !text(card.data.content)) return 'noContent'
  return null
}

export function toggleChip(card: Card, name: string): Card {
  const selected = card.selected.includes(name)
    ? card.selected.filter((x) => x !== name)
    : [...card.selected, name]
  return { ...card, selected }
}

export function removeChip(card: Card, name: string): Card {
  return {
    ...card,
    chips: card.chips.filter((chip) => chip.name !== name),
    selected: card.selected.filter((x) => x !== name),
  }
}

/** Selected tags the library lacks, each with the ancestor paths it lacks (a/b/c brings a and a/b). */
export function tagsToAdd(selected: readonly string[], library: readonly string[]): string[] {
  const have = new Set(library)
  const out: string[] = []
  for (const path of selected) {
    const segments = path.split('/')
    for (let i = 1; i <= segments.length; i++) {
      const prefix = segments.slice(0, i).join('/')
      if (!have.has(prefix)) {
        have.add(prefix)
        out.push(prefix)
      }
    }
  }
  return out
}

export type FailureText = { key: 'timeout' | 'failed' } | { message: string }

export interface Failure {
  text: FailureText
  retry: boolean
}

const TRANSPORT_WORDS = [
  'stream has been aborted',
  'timeout',
  'socket hang up',
  'econnreset',
  'econnaborted',
  'etimedout',
  'econnrefused',
  'network error',
  'aborted',
]

interface FailureLike {
  message?: unknown
  code?: unknown
  response?: { status?: unknown; data?: unknown }
}

function serviceMessage(failure: FailureLike): string {
  const data = failure.response?.data
  if (data && typeof data === 'object') {
    const message = (data as { message?: unknown }).message
    if (typeof message === 'string' && message.trim()) return message
  }
  return ''
}

/** Which text a failed parse shows and whether it offers "重试". */
export function failureOf(error: unknown): Failure {
  const failure = (error && typeof error === 'object' ? error : {}) as FailureLike
  const status = typeof failure.response?.status === 'number' ? failure.response.status : null
  const message = typeof failure.message === 'string' ? failure.message.toLowerCase() : ''
  const own = serviceMessage(failure)
  if (status === 400 || status === 429)
    return { text: own ? { message: own } : { key: 'failed' }, retry: false }
  if (status === 504 || failure.code === 'AI_TIMEOUT') return { text: { key: 'timeout' }, retry: true }
  if (TRANSPORT_WORDS.some((word) => message.includes(word))) return { text: { key: 'timeout' }, retry: true }
  if (status === null || status >= 500) return { text: { key: 'failed' }, retry: true }
  return { text: own ? { message: own } : { key: 'failed' }, retry: true }
}

export interface RecordBody {
  content: string
  startTime: string
  endTime: string
  tags: string[]
}

export interface TodoBody {
  title: string
  taskDate: string | null
  scheduledTime: string | null
  plannedStartTime: string | null
  plannedEndTime: string | null
  tags: string[]
  status: 'pending'
}

export class CardSaveError extends Error {}

/**
 * The record body; `toInstant` reads a local "YYYY-MM-DDTHH:mm" in the account zone as an ISO
 * instant and throws when it cannot.
 */
export function recordBody(
  card: Card,
  toInstant: (wall: string) => string,
  texts: { missing: string; unreadable: (value: string) => string },
): RecordBody {
  const convert = (value: unknown): string => {
    const wall = text(value)
    if (!wall) throw new CardSaveError(texts.missing)
    const local = wall.replace(' ', 'T')
    let instant: string
    try {
      instant = toInstant(local.slice(0, 16))
    } catch {
      throw new CardSaveError(texts.unreadable(wall))
    }
    if (!/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}$/.test(local.slice(0, 16)) || Number.isNaN(Date.parse(instant)))
      throw new CardSaveError(texts.unreadable(wall))
    return instant
  }
  return {
    content: card.title,
    startTime: convert(card.data.startTime),
    endTime: convert(card.data.endTime),
    tags: [...card.selected],
  }
}

const localMinute = (value: unknown): string | null => {
  const wall = text(value)
  return wall ? wall.replace(' ', 'T').slice(0, 16) : null
}

export function todoBody(card: Card): TodoBody {
  return {
    title: card.title,
    taskDate: card.type === 'inbox' ? null : text(card.data.taskDate) || null,
    scheduledTime: card.type === 'inbox' ? null : text(card.data.dueTime) || null,
    plannedStartTime: card.type === 'inbox' ? null : localMinute(card.data.startTime),
    plannedEndTime: card.type === 'inbox' ? null : localMinute(card.data.endTime),
    tags: [...card.selected],
    status: 'pending',
  }
}
