/**
 * Batch entry's pure rules: pasted lines to items, the preview warnings, the check before
 * creating and the todo each item creates.
 */
import { defaultSlot, localWallClockToStored, wallClockMs } from '../plannedTimes'
import type { Todo, TodoDraft, TodoStatus } from '../types'

export const BATCH_MAX_ITEMS = 30
export const BATCH_MAX_CHARS = 6000
export const BATCH_ASSIST_MAX_CHARS = 1800
export const BATCH_TITLE_MAX = 500
export const BATCH_MAX_TAGS = 10

export type BatchLocation = 'scheduled' | 'inbox'
export type BatchStatus = 'pending' | 'creating' | 'success' | 'error'

export interface BatchItem {
  clientId: string
  title: string
  location: BatchLocation
  day: string | null
  plannedStart: string
  plannedEnd: string
  hasPlannedTime: boolean
  tags: string[]
  status: BatchStatus
  expanded: boolean
  errorMessage: string
  createdTodoId: number | null
}

// One leading marker: bullets (with the check box of a task list), a check box, "1." "1、" "1)",
// or "(1)" in either width.
const CHECK_BOX = '\\[(?:| |x|X|✓|✔)\\]'
const MARKER = new RegExp(`^(?:[-*•·]+(?:\\s*${CHECK_BOX})?|${CHECK_BOX}|\\d+[.、)）]|[(（]\\d+[)）])`)

/** A pasted line without blanks and its one leading list marker. */
export function cleanLine(line: string): string {
  return line.trim().replace(MARKER, '').trim()
}

export function splitLines(text: string): string[] {
  return text
    .split(/\r?\n/)
    .map(cleanLine)
    .filter((line) => line.length > 0)
}

export type PreviewWarning = { kind: 'tooMany' } | { kind: 'duplicate' } | null

export interface LinePreview {
  lines: string[]
  warning: PreviewWarning
}

/** Null when no line holds a task. */
export function previewLines(text: string): LinePreview | null {
  const all = splitLines(text)
  if (!all.length) return null
  if (all.length > BATCH_MAX_ITEMS)
    return { lines: all.slice(0, BATCH_MAX_ITEMS), warning: { kind: 'tooMany' } }
  const duplicate = new Set(all).size !== all.length
  return { lines: all, warning: duplicate ? { kind: 'duplicate' } : null }
}

export interface ItemDefaults {
  location: BatchLocation
  day: string | null
  today: string
  zone: string
  now: number
}

let running = 0

export function newItem(title: string, defaults: ItemDefaults): BatchItem {
  running += 1
  const item: BatchItem = {
    clientId: `batch-todo-${defaults.now}-${running}`,
    title,
    location: defaults.location,
    day: null,
    plannedStart: '',
    plannedEnd: '',
    hasPlannedTime: false,
    tags: [],
    status: 'pending',
    expanded: false,
    errorMessage: '',
    createdTodoId: null,
  }
  if (defaults.location === 'scheduled') setDay(item, defaults.day ?? defaults.today, defaults)
  return item
}

/** Gives an item a day and that day's default slot. */
export function setDay(item: BatchItem, day: string, defaults: Pick<ItemDefaults, 'zone' | 'now'>): void {
  item.location = 'scheduled'
  item.day = day
  const slot = defaultSlot(day, defaults.zone, defaults.now)
  item.plannedStart = slot.start
  item.plannedEnd = slot.end
}

export function setInbox(item: BatchItem): void {
  item.location = 'inbox'
  item.day = null
  item.plannedStart = ''
  item.plannedEnd = ''
  item.hasPlannedTime = false
}

export type CheckFailure = 'emptyTitle' | 'noDay' | 'incompleteTime' | 'endNotAfterStart'

export function checkItem(item: BatchItem): CheckFailure | null {
  if (!item.title.trim()) return 'emptyTitle'
  if (item.location === 'scheduled' && !item.day) return 'noDay'
  if (item.hasPlannedTime) {
    if (!item.plannedStart || !item.plannedEnd) return 'incompleteTime'
    if (!(wallClockMs(item.plannedEnd) > wallClockMs(item.plannedStart))) return 'endNotAfterStart'
  }
  return null
}

export function itemDraft(item: BatchItem, zone: string, status: TodoStatus | undefined): TodoDraft {
  const draft: TodoDraft = {
    title: item.title.trim(),
    description: '',
    tags: [...item.tags],
    taskDate: item.location === 'inbox' ? null : item.day,
    status: status ?? 'pending',
    priority: 2,
    isImportant: false,
    progress: 0,
    level: 0,
    noteColor: 'yellow',
  }
  if (item.tags.length) draft.tag = item.tags[0]
  if (item.hasPlannedTime) {
    draft.plannedStartTime = localWallClockToStored(item.plannedStart, zone)
    draft.plannedEndTime = localWallClockToStored(item.plannedEnd, zone)
  }
  return draft
}

export interface CreateSteps {
  create: (item: BatchItem) => Promise<Todo>
  /** The text of a check failure and of a refused create. */
  checkText: (failure: CheckFailure) => string
  failureText: (failure: unknown) => string
  /** After each item, created or not. */
  progressed?: () => void
}

/**
 * Creates the items one after another. An item already in `created` is skipped, so a second run
 * (a retry, a second press) never creates it again; an item failing its check is opened and the
 * next one is tried.
 */
export async function createItems(
  queue: readonly BatchItem[],
  created: Map<string, Todo>,
  steps: CreateSteps,
): Promise<void> {
  for (const item of queue) {
    if (created.has(item.clientId)) continue
    const failure = checkItem(item)
    if (failure) {
      item.status = 'error'
      item.errorMessage = steps.checkText(failure)
      item.expanded = true
    } else {
      item.status = 'creating'
      try {
        const todo = await steps.create(item)
        created.set(item.clientId, todo)
        item.createdTodoId = todo.id
        item.status = 'success'
        item.errorMessage = ''
      } catch (refusal) {
        item.status = 'error'
        item.errorMessage = steps.failureText(refusal)
      }
    }
    steps.progressed?.()
  }
}
