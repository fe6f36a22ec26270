// Pressing and dragging on the day canvas: a new range out of the blank lane or a gap, the open
// selection moved as a whole, a click on a gap or a block. A drag that ends hands its range on.
import type { Ref } from 'vue'
import { useI18n } from 'vue-i18n'
import type { TimeRecord } from '../types'
import { movedRange } from './canvasMotion'
import {
  clickRange,
  dragRange,
  overlapsAny,
  snapMinute,
  type RecordBlock,
  type Segment,
  type TimeAxis,
} from './dayLayout'
import { useCanvasDrag, type CanvasDrag } from './useCanvasDrag'

interface CanvasPointerOptions {
  lane: Ref<HTMLElement | null>
  scroller: Ref<HTMLElement | null>
  axis: Ref<TimeAxis>
  interactive: Ref<boolean>
  dragMode: Ref<boolean>
  occupiedSegments: Ref<Segment[]>
  activeRange: () => Segment | null
  busy: () => boolean
  accept: (range: Segment, as: 'select' | 'adjust') => void
  /** Says why a press starts nothing. */
  refuse: (text: string) => void
  isFolded: (block: RecordBlock) => boolean
  openFold: (key: string) => void
  edit: (record: TimeRecord) => void
}

const wholeGap = (gap: Segment): Segment => ({ start: Math.ceil(gap.start), end: Math.floor(gap.end) })

export function useCanvasPointer({
  lane,
  scroller,
  axis,
  interactive,
  dragMode,
  occupiedSegments,
  activeRange,
  busy,
  accept,
  refuse,
  isFolded,
  openFold,
  edit,
}: CanvasPointerOptions) {
  const { t } = useI18n()
  function minuteAt(clientY: number): number | null {
    if (!lane.value) return null
    return axis.value.minuteAt(clientY - lane.value.getBoundingClientRect().top)
  }

  function onRelease(d: CanvasDrag) {
    if (d.subject.kind === 'move') {
      if (!d.moved) return
      const from = d.subject.range
      const to = movedRange(from, d.current - d.pressed)
      if (to.start !== from.start || to.end !== from.end) accept(to, 'adjust')
      return
    }
    if (d.moved) accept(dragRange(d.pressed, d.current), 'select')
    else if (d.subject.gap) accept(wholeGap(d.subject.gap), 'select')
    else accept(clickRange(d.pressed), 'select')
  }

  const dragger = useCanvasDrag({ minuteAt, scroller, onRelease })
  const drag = dragger.drag

  function capturePointer(event: PointerEvent) {
    try {
      ;(event.currentTarget as HTMLElement | null)?.setPointerCapture?.(event.pointerId)
    } catch {
      // A pointer that is already gone cannot be captured; the window listeners still see it.
    }
  }

  function onPress(event: PointerEvent, gap: Segment | null = null) {
    if (!interactive.value || !dragMode.value || event.button !== 0) return
    const minute = minuteAt(event.clientY)
    if (minute === null) return
    const pressed = snapMinute(minute)
    if (overlapsAny(dragRange(pressed, pressed), occupiedSegments.value)) {
      refuse(t('recordPage.canvas.conflict'))
      dragger.swallowClicks()
      return
    }
    dragger.start(event, { kind: 'range', gap }, pressed)
    capturePointer(event)
    event.preventDefault()
  }

  function onSelectionPress(event: PointerEvent) {
    const range = activeRange()
    if (!interactive.value || !range || event.button !== 0) return
    const minute = minuteAt(event.clientY)
    if (minute === null) return
    dragger.start(event, { kind: 'move', range: { ...range } }, minute)
    capturePointer(event)
    event.preventDefault()
    event.stopPropagation()
  }

  function onClickCapture(event: MouseEvent) {
    if (!dragger.swallowsClick()) return
    event.preventDefault()
    event.stopPropagation()
  }

  function onGapClick(gap: Segment) {
    if (interactive.value) accept(wholeGap(gap), 'select')
  }

  function onBlockClick(block: RecordBlock) {
    if (isFolded(block)) openFold(block.key)
    else if (!busy()) edit(block.record)
  }

  return { drag, dragger, onPress, onSelectionPress, onClickCapture, onGapClick, onBlockClick }
}
