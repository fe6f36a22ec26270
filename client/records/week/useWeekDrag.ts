// Moving and stretching blocks of the week view: a record moves or gets a new edge, a todo's plan
// moves to the landed day and times. A drop into a fold is refused; a reply for a week, mode or
// account no longer shown is not announced.
import { computed, onBeforeUnmount, ref, watch, type Ref } from 'vue'
import { useI18n } from 'vue-i18n'
import { toast } from '@/core/toast'
import { wallClockToInstant } from '@/core/time/timeZone'
import { recordLinks } from '../links'
import { useTimeRecordStore } from '../store'
import type { TimeRecord } from '../types'
import {
  DRAG_THRESHOLD_PX,
  insideFold,
  landedRange,
  type DragKind,
  type WeekAxis,
  type WeekFold,
} from './weekModel'
import { wallClock, type WeekItem as Item } from './weekItem'

interface WeekDragOptions {
  dates: Ref<string[]>
  start: Ref<string>
  mode: Ref<'records' | 'todos' | 'both'>
  account: Ref<string>
  axis: Ref<WeekAxis>
  folds: Ref<WeekFold[]>
  zone: () => string
  edit: (record: TimeRecord) => void
  todosMoved: () => void
}

export function useWeekDrag({
  dates,
  start,
  mode,
  account,
  axis,
  folds,
  zone,
  edit,
  todosMoved,
}: WeekDragOptions) {
  const { t } = useI18n()
  const store = useTimeRecordStore()
  interface Drag {
    item: Item
    kind: DragKind
    x: number
    y: number
    columnWidth: number
    moved: boolean
    delta: number
    dayDelta: number
    context: string
  }
  const drag = ref<Drag | null>(null)
  const contextKey = () => `${start.value}|${mode.value}|${account.value}|${zone()}`

  function draggable(item: Item): boolean {
    if (item.continues || mode.value === 'both') return false
    return (
      (item.kind === 'record' && mode.value === 'records') || (item.kind === 'todo' && mode.value === 'todos')
    )
  }

  function onItemDown(event: PointerEvent, item: Item) {
    if (event.button !== 0 || drag.value) return
    const target = event.currentTarget as HTMLElement
    const box = target.getBoundingClientRect()
    const offset = event.clientY - box.top
    const kind: DragKind = offset < 6 ? 'start' : offset > box.height - 6 ? 'end' : 'move'
    const column = target.parentElement?.getBoundingClientRect()
    drag.value = {
      item,
      kind,
      x: event.clientX,
      y: event.clientY,
      columnWidth: column?.width ?? 1,
      moved: false,
      delta: 0,
      dayDelta: 0,
      context: contextKey(),
    }
    target.setPointerCapture?.(event.pointerId)
    window.addEventListener('keydown', onDragKey)
  }
  function onItemMove(event: PointerEvent) {
    const d = drag.value
    if (!d) return
    const dx = event.clientX - d.x
    const dy = event.clientY - d.y
    if (!d.moved && Math.hypot(dx, dy) < DRAG_THRESHOLD_PX) return
    if (!draggable(d.item)) return
    d.moved = true
    // The pointer's movement read on the axis, so folds and zoom are taken into account.
    const edge = d.kind === 'end' ? d.item.end : d.item.start
    d.delta = axis.value.minuteAt(axis.value.y(edge) + dy) - edge
    d.dayDelta = d.kind === 'move' ? Math.round(dx / d.columnWidth) : 0
  }
  function endDrag() {
    drag.value = null
    window.removeEventListener('keydown', onDragKey)
  }
  function onDragKey(event: KeyboardEvent) {
    if (event.key === 'Escape') endDrag()
  }
  onBeforeUnmount(endDrag)
  watch([start, mode, account], endDrag)

  const preview = computed(() => {
    const d = drag.value
    if (!d?.moved) return null
    const range = landedRange(d.item, d.kind, d.delta)
    const index = Math.min(6, Math.max(0, dates.value.indexOf(d.item.date) + d.dayDelta))
    return { ...range, date: dates.value[index], key: d.item.key }
  })

  async function onItemUp() {
    const d = drag.value
    const landed = preview.value
    endDrag()
    if (!d) return
    if (!d.moved) {
      if (d.item.record) edit(d.item.record)
      return
    }
    if (
      !landed ||
      (landed.start === d.item.start && landed.end === d.item.end && landed.date === d.item.date)
    )
      return
    if (insideFold(landed.start, folds.value) || insideFold(landed.end, folds.value)) {
      toast.error(t('recordWeek.folds.refused'))
      return
    }
    try {
      if (d.item.kind === 'record' && d.item.record) {
        const record = d.item.record
        const newStart = wallClockToInstant(wallClock(landed.date, landed.start), zone())
        // A move keeps the record's exact length; a stretch sets the moved edge.
        const newEnd =
          d.kind === 'move'
            ? new Date(
                Date.parse(newStart) + Date.parse(record.end_time) - Date.parse(record.start_time),
              ).toISOString()
            : wallClockToInstant(wallClock(landed.date, landed.end), zone())
        const changes =
          d.kind === 'end'
            ? { end_time: newEnd }
            : d.kind === 'start'
              ? { start_time: newStart }
              : { start_time: newStart, end_time: newEnd }
        await store.updateRecord(record.id, changes)
      } else if (d.item.todo) {
        const links = await recordLinks()
        await links.todos.plan(
          d.item.todo.id,
          {
            date: landed.date,
            start: wallClock(landed.date, landed.start),
            end: wallClock(landed.date, Math.min(landed.end, 1439)),
          },
          zone(),
        )
        todosMoved()
      }
      if (d.context === contextKey()) toast.success(t('recordWeek.moved'))
    } catch {
      if (d.context === contextKey()) toast.error(t('recordWeek.moveFailed'))
    }
  }

  return { drag, contextKey, draggable, onItemDown, onItemMove, onItemUp, preview }
}
