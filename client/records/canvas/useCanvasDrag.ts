// One pointer drag on the canvas: a new range pulled out of the blank lane, or the open selection
// moved as a whole. Movement is read once per animation frame, also while the pointer rests in an
// edge zone, so the scroller keeps moving and the selection follows it.

import { onBeforeUnmount, ref, type Ref } from 'vue'
import { edgeScrollStep } from './canvasMotion'
import type { Segment } from './dayLayout'

export const DRAG_THRESHOLD_PX = 4
export const CLICK_SWALLOW_MS = 500

export type DragSubject = { kind: 'range'; gap: Segment | null } | { kind: 'move'; range: Segment }

export interface CanvasDrag {
  subject: DragSubject
  pointerId: number
  /** The minute pressed: snapped for a new range, as it lies for a move. */
  pressed: number
  /** The minute under the pointer, as it lies. */
  current: number
  moved: boolean
}

export interface CanvasDragOptions {
  /** The minute under a screen position, or null while the canvas is not laid out. */
  minuteAt: (clientY: number) => number | null
  scroller: Ref<HTMLElement | null>
  /** The pointer went up; `drag.current` holds the minute under it. */
  onRelease: (drag: CanvasDrag) => void
}

export function useCanvasDrag(options: CanvasDragOptions) {
  const drag = ref<CanvasDrag | null>(null)
  let startY = 0
  let lastY = 0
  let frame: number | null = null
  let swallowUntil = 0

  function step() {
    frame = null
    const d = drag.value
    if (!d) return
    if (d.moved) {
      const scroller = options.scroller.value
      if (scroller) {
        const box = scroller.getBoundingClientRect()
        const delta = edgeScrollStep(lastY, box.top, box.bottom)
        if (delta !== 0) scroller.scrollTop += delta
      }
      const minute = options.minuteAt(lastY)
      if (minute !== null) d.current = minute
    }
    frame = requestAnimationFrame(step)
  }

  function onMove(event: PointerEvent) {
    const d = drag.value
    if (!d || event.pointerId !== d.pointerId) return
    lastY = event.clientY
    if (!d.moved && Math.abs(lastY - startY) > DRAG_THRESHOLD_PX) d.moved = true
  }

  function onUp(event: PointerEvent) {
    const d = drag.value
    if (!d || event.pointerId !== d.pointerId) return
    if (d.moved) {
      const minute = options.minuteAt(event.clientY)
      if (minute !== null) d.current = minute
    }
    stop()
    swallowClicks()
    options.onRelease(d)
  }

  function onCancelPointer(event: PointerEvent) {
    if (drag.value && event.pointerId === drag.value.pointerId) cancel()
  }

  // Listening on the window in the capture phase: the focus may sit in the entry panel, whose own
  // Escape would otherwise close the panel instead of undoing the drag.
  function onKey(event: KeyboardEvent) {
    if (event.key !== 'Escape' || !drag.value) return
    event.preventDefault()
    event.stopPropagation()
    cancel()
    swallowClicks()
  }

  function listen(on: boolean) {
    const method = on ? window.addEventListener : window.removeEventListener
    method('pointermove', onMove as EventListener)
    method('pointerup', onUp as EventListener)
    method('pointercancel', onCancelPointer as EventListener)
    method('keydown', onKey as EventListener, true)
  }

  function stop() {
    if (frame !== null) cancelAnimationFrame(frame)
    frame = null
    if (drag.value) listen(false)
    drag.value = null
  }

  function start(event: PointerEvent, subject: DragSubject, pressed: number) {
    stop()
    startY = event.clientY
    lastY = event.clientY
    drag.value = { subject, pointerId: event.pointerId, pressed, current: pressed, moved: false }
    listen(true)
    frame = requestAnimationFrame(step)
  }

  /** Drops a running drag without choosing anything. */
  function cancel() {
    stop()
  }

  function swallowClicks() {
    swallowUntil = Date.now() + CLICK_SWALLOW_MS
  }

  /** Whether a click now is the tail of a drag or of a refused press. */
  function swallowsClick(): boolean {
    return Date.now() < swallowUntil
  }

  onBeforeUnmount(stop)

  return { drag, start, cancel, swallowClicks, swallowsClick }
}
