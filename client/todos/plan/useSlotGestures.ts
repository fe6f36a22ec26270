/**
 * Pointer and keyboard gestures on the schedule grid: select a stretch, move a slot (also to
 * another day column) or stretch its lower edge. A gesture only shows a preview; the host
 * decides on release. Escape, a cancelled pointer or the window losing focus drop it unchanged.
 */
import { onBeforeUnmount, ref } from 'vue'
import {
  DAY_MINUTES,
  STEP_MINUTES,
  minuteAt,
  moveStretch,
  resizeStretch,
  selectStretch,
  type LaidSlot,
} from './scheduleGrid'

export type GestureKind = 'select' | 'move' | 'resize'

export interface Gesture {
  kind: GestureKind
  day: string
  originDay: string
  anchor: number
  start: number
  end: number
  moved: boolean
  x: number
  y: number
  duration: number
  /** The slot's minutes before the gesture. */
  originStart: number
  originEnd: number
  slot: LaidSlot | null
  keyboard: boolean
}

export interface GestureHost {
  /** Gestures are refused while loading, saving or showing a load error. */
  blocked: () => boolean
  days: () => string[]
  /** The day column at a horizontal position, for moves in the week grid. */
  dayAt: (clientX: number) => string | null
  columnTop: () => number
  /** Release of a gesture: the host opens the dialog or saves. */
  finish: (gesture: Gesture) => void
}

const TRAVEL_PX = 5

export function useSlotGestures(host: GestureHost) {
  const gesture = ref<Gesture | null>(null)
  let suppressClickUntil = 0

  function minuteOf(clientY: number): number {
    return minuteAt(clientY - host.columnTop())
  }

  function listen(on: boolean): void {
    if (on) {
      window.addEventListener('pointermove', onMove)
      window.addEventListener('pointerup', onUp)
      window.addEventListener('pointercancel', cancel)
      window.addEventListener('keydown', onKey, true)
      window.addEventListener('blur', cancel)
    } else {
      window.removeEventListener('pointermove', onMove)
      window.removeEventListener('pointerup', onUp)
      window.removeEventListener('pointercancel', cancel)
      window.removeEventListener('keydown', onKey, true)
      window.removeEventListener('blur', cancel)
    }
  }

  function begin(next: Gesture): void {
    gesture.value = next
    if (!next.keyboard) listen(true)
  }

  function pressColumn(day: string, event: PointerEvent): void {
    if (event.button !== 0 || host.blocked() || gesture.value) return
    event.preventDefault()
    const anchor = minuteOf(event.clientY)
    begin({
      kind: 'select',
      day,
      originDay: day,
      anchor,
      ...selectStretch(anchor, anchor),
      moved: false,
      x: event.clientX,
      y: event.clientY,
      duration: STEP_MINUTES,
      originStart: anchor,
      originEnd: anchor + STEP_MINUTES,
      slot: null,
      keyboard: false,
    })
  }

  function pressSlot(slot: LaidSlot, kind: 'move' | 'resize', event: PointerEvent): void {
    if (event.button !== 0 || host.blocked() || gesture.value) return
    event.preventDefault()
    event.stopPropagation()
    begin({
      kind,
      day: slot.day,
      originDay: slot.day,
      anchor: minuteOf(event.clientY),
      start: slot.start,
      end: slot.end,
      moved: false,
      x: event.clientX,
      y: event.clientY,
      duration: slot.end - slot.start,
      originStart: slot.start,
      originEnd: slot.end,
      slot,
      keyboard: false,
    })
  }

  function onMove(event: PointerEvent): void {
    const current = gesture.value
    if (!current || current.keyboard) return
    if (Math.abs(event.clientX - current.x) + Math.abs(event.clientY - current.y) > TRAVEL_PX)
      current.moved = true
    const minute = minuteOf(event.clientY)
    if (current.kind === 'select') Object.assign(current, selectStretch(current.anchor, minute))
    else if (current.kind === 'resize') Object.assign(current, resizeStretch(current.start, minute))
    else {
      const day = host.dayAt(event.clientX)
      if (day) current.day = day
      Object.assign(current, moveStretch(current.originStart, current.duration, current.anchor, minute))
    }
  }

  function end(): Gesture | null {
    const current = gesture.value
    gesture.value = null
    listen(false)
    return current
  }

  function onUp(): void {
    const current = end()
    if (!current) return
    // The click that follows a gesture belongs to it.
    suppressClickUntil = Date.now() + 400
    host.finish(current)
  }

  function cancel(): void {
    end()
  }

  function onKey(event: KeyboardEvent): void {
    if (event.key !== 'Escape' || !gesture.value) return
    event.preventDefault()
    event.stopPropagation()
    cancel()
  }

  /**
   * The keyboard form of move and resize: arrows move a focused slot by 15 minutes (left and
   * right by a day in the week grid), Shift with up or down stretches its end, Enter saves.
   * Returns whether the key was used.
   */
  function keySlot(slot: LaidSlot, event: KeyboardEvent): boolean {
    const current = gesture.value
    if (event.key === 'Escape') {
      if (!current?.keyboard) return false
      cancel()
      return true
    }
    if (event.key === 'Enter') {
      if (!current?.keyboard) return false
      const finished = end()
      if (finished) host.finish(finished)
      return true
    }
    const arrows = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight']
    if (!arrows.includes(event.key) || host.blocked()) return false
    if (current && !(current.keyboard && current.slot?.key === slot.key && current.originDay === slot.day))
      return false
    const resize = event.shiftKey && (event.key === 'ArrowUp' || event.key === 'ArrowDown')
    const active: Gesture = current ?? {
      kind: resize ? 'resize' : 'move',
      day: slot.day,
      originDay: slot.day,
      anchor: slot.start,
      start: slot.start,
      end: slot.end,
      moved: false,
      x: 0,
      y: 0,
      duration: slot.end - slot.start,
      originStart: slot.start,
      originEnd: slot.end,
      slot,
      keyboard: true,
    }
    if (!current) begin(active)
    const g = gesture.value!
    const step = event.key === 'ArrowUp' ? -STEP_MINUTES : event.key === 'ArrowDown' ? STEP_MINUTES : 0
    if (resize) {
      g.end = Math.min(DAY_MINUTES, Math.max(g.start + STEP_MINUTES, g.end + step))
      g.duration = g.end - g.start
    } else if (step) {
      g.start = Math.min(DAY_MINUTES - g.duration, Math.max(0, g.start + step))
      g.end = g.start + g.duration
    } else {
      const days = host.days()
      const index = days.indexOf(g.day) + (event.key === 'ArrowLeft' ? -1 : 1)
      if (index >= 0 && index < days.length) g.day = days[index]
    }
    g.moved = g.day !== g.originDay || g.start !== g.originStart || g.end !== g.originEnd
    return true
  }

  function clickSuppressed(): boolean {
    return Date.now() < suppressClickUntil
  }

  onBeforeUnmount(cancel)

  return { gesture, pressColumn, pressSlot, keySlot, cancel, clickSuppressed }
}
