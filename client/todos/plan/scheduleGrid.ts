/**
 * The time schedule's rules without Vue: which slots the grid draws, how overlapping slots share
 * a column, how pointer positions snap to 15-minute steps, what a gesture makes of a slot, and
 * which todos the side list offers. One pixel is one minute; a day column has 1440.
 */
import {
  addDaysToDate,
  dayBounds,
  instantToWallClock,
  parseTimestamp,
  wallClockToInstant,
} from '@/core/time/timeZone'
import { plannedTimeDay } from '../todoDates'
import { isSeriesRelated } from '../series'
import { pinnedFirst } from '../todoPin'
import { PRIMARY_BLOCK_ID, type ScheduleBlockId, type Todo, type TodoScheduleBlock } from '../types'

export const DAY_MINUTES = 1440
export const STEP_MINUTES = 15
const MINUTE_MS = 60_000

export interface GridSlot {
  key: string
  todo: Todo
  blockId: ScheduleBlockId
  startMs: number
  endMs: number
  /** An occurrence of a series: drawn, never moved. */
  series: boolean
}

export interface LaidSlot extends GridSlot {
  day: string
  start: number
  end: number
  lane: number
  lanes: number
  /** Which run of overlapping slots of the day it belongs to. */
  cluster?: number
}

function instantMs(value: string | null | undefined): number {
  if (!value) return Number.NaN
  return parseTimestamp(value)?.getTime() ?? Number.NaN
}

/**
 * A series row of one day's reply as an occurrence on that day: its span moved to that day at
 * the same wall-clock start, keeping its length.
 */
export function occurrenceOn(todo: Todo, day: string, zone: string): Todo {
  const occurrence: Todo = { ...todo, viewDate: day, taskDate: day, _isRecurringInstance: true }
  const start = instantMs(todo.plannedStartTime)
  const end = instantMs(todo.plannedEndTime)
  if (Number.isNaN(start) || Number.isNaN(end)) return occurrence
  const clock = instantToWallClock(start, zone).slice(11, 16)
  const movedStart = Date.parse(wallClockToInstant(`${day}T${clock}`, zone))
  occurrence.plannedStartTime = new Date(movedStart).toISOString()
  occurrence.plannedEndTime = new Date(movedStart + (end - start)).toISOString()
  return occurrence
}

/** Every slot the grid can draw: primary spans, occurrences' spans and extra blocks. */
export function gridSlots(
  todos: readonly Todo[],
  occurrences: readonly Todo[],
  blocks: readonly TodoScheduleBlock[],
): GridSlot[] {
  const slots: GridSlot[] = []
  const primary = (todo: Todo, series: boolean, key: string) => {
    const startMs = instantMs(todo.plannedStartTime)
    const endMs = instantMs(todo.plannedEndTime)
    if (Number.isNaN(startMs) || Number.isNaN(endMs)) return
    slots.push({ key, todo, blockId: PRIMARY_BLOCK_ID, startMs, endMs, series })
  }
  const dated = new Map<number, Todo>()
  for (const todo of todos) {
    if (!todo.taskDate || todo.isRecurring) continue
    dated.set(todo.id, todo)
    primary(todo, false, `${todo.id}:primary`)
  }
  for (const occurrence of occurrences)
    primary(occurrence, true, `${occurrence.id}:primary:${occurrence.viewDate}`)
  for (const block of blocks) {
    const todo = dated.get(block.todoId)
    if (!todo) continue
    const startMs = instantMs(block.startTime)
    const endMs = instantMs(block.endTime)
    if (Number.isNaN(startMs) || Number.isNaN(endMs)) continue
    slots.push({ key: `${todo.id}:${block.id}`, todo, blockId: block.id, startMs, endMs, series: false })
  }
  return slots
}

/** Where a day column begins, as an instant. */
export function dayStartMs(day: string, zone: string): number {
  return Date.parse(dayBounds(day, zone).start)
}

/** The slots of one day, laid out in lanes: overlapping slots share the width side by side. */
export function layoutDay(slots: readonly GridSlot[], day: string, zone: string): LaidSlot[] {
  const origin = dayStartMs(day, zone)
  const placed = slots
    .map((slot) => {
      const start = (slot.startMs - origin) / MINUTE_MS
      const end = (slot.endMs - origin) / MINUTE_MS
      if (end <= start || end <= 0 || start >= DAY_MINUTES) return null
      return { ...slot, day, start: Math.max(0, start), end: Math.min(DAY_MINUTES, end), lane: 0, lanes: 1 }
    })
    .filter((slot): slot is LaidSlot => slot !== null)
    .sort((a, b) => a.start - b.start || b.end - a.end || a.todo.id - b.todo.id)

  let cluster: LaidSlot[] = []
  let laneEnds: number[] = []
  let clusterEnd = -Infinity
  let clusterIndex = 0
  const close = () => {
    for (const slot of cluster) {
      slot.lanes = laneEnds.length
      slot.cluster = clusterIndex
    }
    clusterIndex += 1
    cluster = []
    laneEnds = []
    clusterEnd = -Infinity
  }
  for (const slot of placed) {
    if (cluster.length && slot.start >= clusterEnd) close()
    let lane = laneEnds.findIndex((end) => end <= slot.start)
    if (lane < 0) {
      lane = laneEnds.length
      laneEnds.push(slot.end)
    } else laneEnds[lane] = slot.end
    slot.lane = lane
    cluster.push(slot)
    clusterEnd = Math.max(clusterEnd, slot.end)
  }
  close()
  return placed
}

/** Slots that did not fit beside the others, drawn as one "+N" box in the last lane. */
export interface OverflowGroup {
  key: string
  start: number
  end: number
  lane: number
  lanes: number
  slots: LaidSlot[]
}

/** The smallest height of a "+N" box, so that its count stays readable. */
const OVERFLOW_MIN_MINUTES = 20

/**
 * Keeps a crowded day readable: a cluster wider than `maxLanes` shows its first `maxLanes − 1`
 * lanes, and the slots of the other lanes are grouped into "+N" boxes in the last lane, one box
 * per run of those slots that overlap one another.
 */
export function groupOverflow(
  laid: readonly LaidSlot[],
  maxLanes: number,
): { shown: LaidSlot[]; more: OverflowGroup[] } {
  const shown: LaidSlot[] = []
  const hidden = new Map<number, LaidSlot[]>()
  for (const slot of laid) {
    if (slot.lanes <= maxLanes) shown.push(slot)
    else if (slot.lane < maxLanes - 1) shown.push({ ...slot, lanes: maxLanes })
    else {
      const list = hidden.get(slot.cluster ?? -1) ?? []
      list.push(slot)
      hidden.set(slot.cluster ?? -1, list)
    }
  }
  const more: OverflowGroup[] = []
  for (const list of hidden.values()) {
    const ordered = [...list].sort((a, b) => a.start - b.start || a.end - b.end)
    let run: LaidSlot[] = []
    let runEnd = -Infinity
    const flush = () => {
      if (!run.length) return
      const start = run[0].start
      more.push({
        key: `more:${run[0].day}:${run[0].key}`,
        start,
        end: Math.min(DAY_MINUTES, Math.max(runEnd, start + OVERFLOW_MIN_MINUTES)),
        lane: maxLanes - 1,
        lanes: maxLanes,
        slots: run,
      })
      run = []
    }
    for (const slot of ordered) {
      if (run.length && slot.start >= runEnd) flush()
      if (!run.length) runEnd = -Infinity
      run.push(slot)
      runEnd = Math.max(runEnd, slot.end)
    }
    flush()
  }
  return { shown, more }
}

/** A laid slot's box: pixels from the column top, and shares of the column width. */
export function slotBox(slot: Pick<LaidSlot, 'start' | 'end' | 'lane' | 'lanes'>) {
  return {
    top: `${slot.start}px`,
    height: `${slot.end - slot.start}px`,
    left: `calc(${(slot.lane / slot.lanes) * 100}% + 2px)`,
    width: `calc(${100 / slot.lanes}% - 4px)`,
  }
}

/** The 15-minute step under a point `offsetY` pixels below the column top. */
export function minuteAt(offsetY: number): number {
  const minute = Math.floor(offsetY / STEP_MINUTES) * STEP_MINUTES
  return Math.min(DAY_MINUTES - STEP_MINUTES, Math.max(0, minute))
}

export interface Stretch {
  start: number
  end: number
}

export function selectStretch(anchor: number, minute: number): Stretch {
  return { start: Math.min(anchor, minute), end: Math.max(anchor, minute) + STEP_MINUTES }
}

export function resizeStretch(start: number, minute: number): Stretch {
  return { start, end: Math.min(DAY_MINUTES, Math.max(start + STEP_MINUTES, minute + STEP_MINUTES)) }
}

/** The slot's original start moved by the pointer's travel, kept inside the day. */
export function moveStretch(originStart: number, duration: number, anchor: number, minute: number): Stretch {
  const start = Math.min(DAY_MINUTES - duration, Math.max(0, originStart + (minute - anchor)))
  return { start, end: start + duration }
}

/** A minute of a day as a wall clock "YYYY-MM-DDTHH:mm"; 1440 is the next day's midnight. */
export function wallClockAt(day: string, minute: number): string {
  const date = minute >= DAY_MINUTES ? addDaysToDate(day, 1) : day
  const inDay = minute >= DAY_MINUTES ? 0 : minute
  const hh = String(Math.floor(inDay / 60)).padStart(2, '0')
  const mm = String(inDay % 60).padStart(2, '0')
  return `${date}T${hh}:${mm}`
}

export function clockText(minute: number): string {
  return wallClockAt('2000-01-01', minute).slice(11)
}

function isClosed(todo: Todo): boolean {
  return todo.status === 'completed' || todo.status === 'cancelled'
}

/** A slot the pointer may move or resize: an open, non-series todo's slot within one day. */
export function isMovable(slot: GridSlot, zone: string): boolean {
  if (slot.series || isSeriesRelated(slot.todo) || isClosed(slot.todo)) return false
  const startDay = instantToWallClock(slot.startMs, zone).slice(0, 10)
  const endDay = instantToWallClock(slot.endMs - 1, zone).slice(0, 10)
  return startDay === endDay
}

/** Slots other than `exceptKey` that intersect [startMs, endMs). */
export function overlapCount(
  slots: readonly GridSlot[],
  startMs: number,
  endMs: number,
  exceptKey?: string,
): number {
  return slots.filter((slot) => slot.key !== exceptKey && slot.startMs < endMs && slot.endMs > startMs).length
}

export interface ClearCandidate {
  todoId: number
  blockId: ScheduleBlockId
}

/**
 * The slots "清空当天安排" may cancel: open, dated, non-series todos' slots that begin and end on
 * the viewed day, and only from today on.
 */
export function clearDayCandidates(
  laid: readonly LaidSlot[],
  day: string,
  today: string,
  zone: string,
): ClearCandidate[] {
  if (day < today) return []
  const seen = new Set<string>()
  const candidates: ClearCandidate[] = []
  for (const slot of laid) {
    const todo = slot.todo
    if (!(todo.id > 0) || !todo.taskDate || slot.series || isSeriesRelated(todo) || isClosed(todo)) continue
    if (instantToWallClock(slot.startMs, zone).slice(0, 10) !== day) continue
    if (instantToWallClock(slot.endMs - 1, zone).slice(0, 10) !== day) continue
    const key = `${todo.id}:${slot.blockId}`
    if (seen.has(key)) continue
    seen.add(key)
    candidates.push({ todoId: todo.id, blockId: slot.blockId })
  }
  return candidates
}

export type ListSource = 'day' | 'all' | 'inbox'

export interface ListQuery {
  source: ListSource
  day: string
  subtasksOnly: boolean
  search: string
}

export interface ListEntry {
  todo: Todo
  parentTitle: string
  /** A subtask whose title matched the search. */
  matchedSubtask: string
  subtaskCount: number
  openSubtaskCount: number
}

/**
 * The todos that can be given a slot, for the side list and the dialog: open todos, pinned first,
 * by manual order, narrowed by source, the subtasks switch and the search text.
 */
export function schedulableEntries(
  todos: readonly Todo[],
  blocks: readonly TodoScheduleBlock[],
  query: ListQuery,
  zone: string,
): ListEntry[] {
  const open = pinnedFirst(
    todos.filter((todo) => !isClosed(todo)),
    (a, b) => (a.sortOrder ?? 0) - (b.sortOrder ?? 0),
  )
  const byId = new Map(todos.map((todo) => [todo.id, todo]))
  const covers = (start: string | null | undefined, end: string | null | undefined) => {
    const first = plannedTimeDay(start, zone)
    const last = plannedTimeDay(end, zone)
    return Boolean(first && last && first <= query.day && query.day <= last)
  }
  const blocksOf = new Map<number, TodoScheduleBlock[]>()
  for (const block of blocks) blocksOf.set(block.todoId, [...(blocksOf.get(block.todoId) ?? []), block])
  const onDay = (todo: Todo) =>
    (Boolean(todo.taskDate) && todo.taskDate === query.day) ||
    covers(todo.plannedStartTime, todo.plannedEndTime) ||
    (blocksOf.get(todo.id) ?? []).some((block) => covers(block.startTime, block.endTime))
  const childrenOf = (todo: Todo) =>
    open.filter((child) => child.parentId === todo.id && child.id !== todo.id)
  const isSubtask = (todo: Todo) => todo.parentId != null && todo.parentId !== todo.id

  const subtasksOnly = query.subtasksOnly && query.source !== 'inbox'
  const needle = query.search.trim().toLowerCase()
  const entries: ListEntry[] = []
  for (const todo of open) {
    if (query.source === 'inbox' && (todo.taskDate || isSubtask(todo))) continue
    if (subtasksOnly !== isSubtask(todo)) continue
    const dayChildren = childrenOf(todo).filter((child) => query.source !== 'day' || onDay(child))
    if (query.source === 'day' && !onDay(todo) && (subtasksOnly || dayChildren.length === 0)) continue
    let matchedSubtask = ''
    if (needle && !(todo.title ?? '').toLowerCase().includes(needle)) {
      const hit = isSubtask(todo)
        ? undefined
        : dayChildren.find((child) => (child.title ?? '').toLowerCase().includes(needle))
      if (!hit) continue
      matchedSubtask = hit.title
    }
    const allChildren = todos.filter((child) => child.parentId === todo.id && child.id !== todo.id)
    entries.push({
      todo,
      parentTitle: isSubtask(todo) ? (todo.parent?.title ?? byId.get(todo.parentId!)?.title ?? '') : '',
      matchedSubtask,
      subtaskCount: allChildren.length,
      openSubtaskCount: allChildren.filter((child) => !isClosed(child)).length,
    })
  }
  return entries
}

export interface ScheduleFigures {
  waiting: number
  todos: number
  slots: number
  hours: number
}

export function scheduleFigures(waiting: number, laid: readonly LaidSlot[]): ScheduleFigures {
  const minutes = laid.reduce((sum, slot) => sum + (slot.end - slot.start), 0)
  return {
    waiting,
    todos: new Set(laid.map((slot) => slot.todo.id)).size,
    slots: laid.length,
    hours: Math.round((minutes / 60) * 10) / 10,
  }
}
