/**
 * A todo's planned slots: its own span (block id "primary") and its extra schedule blocks, as
 * rows of the slot editor, as short labels of a list row, and the rules of the slot form. Pure.
 */
import { instantToWallClock, parseTimestamp, wallClockToInstant } from '@/core/time/timeZone'
import { storedToLocalWallClock } from '../plannedTimes'
import { isActiveSeries, isSeriesRelated } from '../series'
import {
  PRIMARY_BLOCK_ID,
  type ScheduleBlockId,
  type ScheduleBlockInput,
  type Todo,
  type TodoScheduleBlock,
} from '../types'

/** One row of the slot editor. Stored texts as kept by the service; walls in the account zone. */
export interface SlotRow {
  id: ScheduleBlockId
  /** 0 for the primary span, n (from 1) for the n-th extra block. */
  index: number
  storedStart: string
  storedEnd: string
  startWall: string
  endWall: string
}

function instantMs(value: string | null | undefined): number {
  if (!value || !value.trim()) return Number.NaN
  return parseTimestamp(value)?.getTime() ?? Number.NaN
}

function wallOf(value: string | null | undefined, zone: string): string {
  const ms = instantMs(value)
  return Number.isNaN(ms) ? '' : instantToWallClock(ms, zone)
}

/** The slot editor's todos: saved, not an active series, open (or without a status). */
export function canEditSlots(todo: Todo | null | undefined): boolean {
  if (!todo || !(Number.isInteger(todo.id) && todo.id > 0)) return false
  if (isActiveSeries(todo)) return false
  return todo.status == null || todo.status === 'pending' || todo.status === 'in-progress'
}

function byStart(a: TodoScheduleBlock, b: TodoScheduleBlock): number {
  return instantMs(a.startTime) - instantMs(b.startTime) || a.id - b.id
}

/** The editor's rows: the primary span when either time is set, then the todo's blocks by start. */
export function slotRows(todo: Todo, blocks: readonly TodoScheduleBlock[], zone: string): SlotRow[] {
  const rows: SlotRow[] = []
  if (todo.plannedStartTime || todo.plannedEndTime)
    rows.push({
      id: PRIMARY_BLOCK_ID,
      index: 0,
      storedStart: todo.plannedStartTime ?? '',
      storedEnd: todo.plannedEndTime ?? '',
      startWall: wallOf(todo.plannedStartTime, zone),
      endWall: wallOf(todo.plannedEndTime, zone),
    })
  const own = blocks.filter((block) => block.todoId === todo.id).sort(byStart)
  own.forEach((block, n) =>
    rows.push({
      id: block.id,
      index: n + 1,
      storedStart: block.startTime,
      storedEnd: block.endTime,
      startWall: wallOf(block.startTime, zone),
      endWall: wallOf(block.endTime, zone),
    }),
  )
  return rows
}

const spaced = (wall: string) => wall.replace('T', ' ')

/** "YYYY-MM-DD HH:mm – HH:mm", the end's date only when it is another day; fallbacks for gaps. */
export function rowRangeText(
  row: Pick<SlotRow, 'startWall' | 'endWall'>,
  noStart: string,
  noEnd: string,
): string {
  const start = row.startWall ? spaced(row.startWall) : noStart
  let end = noEnd
  if (row.endWall)
    end =
      row.startWall && row.startWall.slice(0, 10) === row.endWall.slice(0, 10)
        ? row.endWall.slice(11)
        : spaced(row.endWall)
  return `${start} – ${end}`
}

export interface SlotForm {
  start: string
  end: string
}

/** A new slot's form: 09:00–09:30 of the todo's day, else of today. */
export function newSlotForm(todo: Todo, today: string): SlotForm {
  const day = todo.taskDate || today
  return { start: `${day}T09:00`, end: `${day}T09:30` }
}

export type SlotFormError = 'required' | 'invalid' | 'order'
export type SlotFormResult = { ok: true; input: ScheduleBlockInput } | { ok: false; error: SlotFormError }

/**
 * The request of a filled form. A field still showing the row's stored time sends the stored
 * instant unchanged, so that editing one end never shifts the other.
 */
export function slotInput(form: SlotForm, row: SlotRow | null, zone: string): SlotFormResult {
  if (!form.start.trim() || !form.end.trim()) return { ok: false, error: 'required' }
  const instant = (wall: string, stored: string | undefined, storedWall: string | undefined): number => {
    if (row && stored && storedWall && wall === storedWall) return instantMs(stored)
    try {
      return Date.parse(wallClockToInstant(wall, zone))
    } catch {
      return Number.NaN
    }
  }
  const start = instant(form.start, row?.storedStart, row?.startWall)
  const end = instant(form.end, row?.storedEnd, row?.endWall)
  if (Number.isNaN(start) || Number.isNaN(end)) return { ok: false, error: 'invalid' }
  if (end <= start) return { ok: false, error: 'order' }
  return {
    ok: true,
    input: {
      taskDate: form.start.slice(0, 10),
      startTime: new Date(start).toISOString(),
      endTime: new Date(end).toISOString(),
    },
  }
}

/** A slot known to the view, for the overlap note. */
export interface KnownSlot {
  todoId: number
  id: ScheduleBlockId
  startMs: number
  endMs: number
}

/** Primary spans and blocks of the dated, non-series todos known to the view. */
export function knownSlots(todos: readonly Todo[], blocks: readonly TodoScheduleBlock[]): KnownSlot[] {
  const eligible = new Map<number, Todo>()
  for (const todo of todos) if (todo.taskDate && !isSeriesRelated(todo)) eligible.set(todo.id, todo)
  const slots: KnownSlot[] = []
  const push = (
    todoId: number,
    id: ScheduleBlockId,
    start: string | null | undefined,
    end: string | null | undefined,
  ) => {
    const startMs = instantMs(start)
    const endMs = instantMs(end)
    if (!Number.isNaN(startMs) && !Number.isNaN(endMs) && endMs > startMs)
      slots.push({ todoId, id, startMs, endMs })
  }
  for (const todo of eligible.values())
    push(todo.id, PRIMARY_BLOCK_ID, todo.plannedStartTime, todo.plannedEndTime)
  for (const block of blocks)
    if (eligible.has(block.todoId)) push(block.todoId, block.id, block.startTime, block.endTime)
  return slots
}

/** How many known slots, other than the one being edited, overlap [start, end). */
export function overlapCount(
  slots: readonly KnownSlot[],
  startMs: number,
  endMs: number,
  editing: { todoId: number; id: ScheduleBlockId | null },
): number {
  if (!(endMs > startMs)) return 0
  return slots.filter(
    (slot) =>
      !(slot.todoId === editing.todoId && slot.id === editing.id) &&
      slot.startMs < endMs &&
      slot.endMs > startMs,
  ).length
}

export interface SlotLabel {
  text: string
  /** The full form, for the hover title. */
  title: string
}

export interface SlotLabels {
  labels: SlotLabel[]
  needsReschedule: boolean
}

/**
 * A list row's slot labels on `day`: valid slots by start, "HH:mm – HH:mm" when a slot lies on
 * that day, else with its dates. Viewed from today on, an open non-series todo drops the slots
 * that ended before today and needs rescheduling when that leaves none.
 */
export function slotLabelsOf(
  todo: Todo,
  blocks: readonly TodoScheduleBlock[],
  day: string,
  today: string,
  zone: string,
): SlotLabels {
  // Lists label hundreds of rows: the walls come from the shared cache of formatted times.
  const spans: { start: number; end: number; startWall: string; endWall: string }[] = []
  const add = (start: string | null | undefined, end: string | null | undefined) => {
    const s = instantMs(start)
    const e = instantMs(end)
    if (Number.isNaN(s) || Number.isNaN(e) || e <= s) return
    spans.push({
      start: s,
      end: e,
      startWall: storedToLocalWallClock(start, zone),
      endWall: storedToLocalWallClock(end, zone),
    })
  }
  if (todo.plannedStartTime && todo.plannedEndTime) add(todo.plannedStartTime, todo.plannedEndTime)
  for (const block of blocks) if (block.todoId === todo.id) add(block.startTime, block.endTime)
  spans.sort((a, b) => a.start - b.start || a.end - b.end)
  let walls = spans.map((span) => ({ start: span.startWall, end: span.endWall }))
  let needsReschedule = false
  const open = todo.status == null || todo.status === 'pending' || todo.status === 'in-progress'
  if (day >= today && open && !isSeriesRelated(todo)) {
    const kept = walls.filter((wall) => wall.end.slice(0, 10) >= today)
    needsReschedule = walls.length > 0 && kept.length === 0
    walls = kept
  }
  const labels = walls.map(({ start, end }) => {
    const sameDay = start.slice(0, 10) === end.slice(0, 10)
    const title = `${spaced(start)} – ${sameDay ? end.slice(11) : spaced(end)}`
    const text = sameDay && start.slice(0, 10) === day ? `${start.slice(11)} – ${end.slice(11)}` : title
    return { text, title }
  })
  return { labels, needsReschedule }
}
