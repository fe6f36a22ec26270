// Everything the canvas draws for one day, derived from the records, the clock and the user's
// switches. Recomputed as a whole from one axis so positions never disagree between layers.

import { computed, type Ref } from 'vue'
import type { TimeRecord } from '../types'
import { todayInZone } from '@/core/time/timeZone'
import { latestPoint, visibleHeight } from './canvasMotion'
import {
  buildAxis,
  cutAroundFolds,
  dayFolds,
  dayGaps,
  DAY_MINUTES,
  minuteLabel,
  minuteOfDay,
  overlapsAny,
  recordBlocks,
  shortGaps,
  type RecordBlock,
  type Segment,
} from './dayLayout'
import { inAxisOrder, type TimeAxisOrder } from './timeAxisOrder'

/** The day's check-in; `date` and `zone`, when given, must be the canvas's for it to show. */
export interface WakePoint {
  minute: number
  date?: string
  zone?: string
}

export interface DayCanvasLayoutInputs {
  /** Records to draw. */
  records: () => readonly TimeRecord[]
  /** Every record of the day, also those a search hides. */
  occupied: () => readonly TimeRecord[]
  date: () => string
  zone: () => string
  wakePoint: () => WakePoint | null
  order: Readonly<Ref<TimeAxisOrder>>
  now: Readonly<Ref<number>>
  foldsOn: Readonly<Ref<boolean>>
  openedFolds: Readonly<Ref<ReadonlySet<string>>>
}

export function useDayCanvasLayout(input: DayCanvasLayoutInputs) {
  const todayMinute = computed(() => minuteOfDay(input.now.value, input.date(), input.zone()))
  const isFuture = computed(() => {
    if (todayMinute.value !== null) return false
    try {
      return input.date() > todayInZone(input.zone(), input.now.value)
    } catch {
      return false
    }
  })

  const blocks = computed(() => recordBlocks(input.records(), input.date(), input.zone()))
  const orderedBlocks = computed(() => inAxisOrder(blocks.value, input.order.value))
  const occupiedSegments = computed<Segment[]>(() => {
    const occupied = input.occupied()
    // Without a search the drawn records are all records: their blocks are already worked out.
    const source =
      occupied === input.records() ? blocks.value : recordBlocks(occupied, input.date(), input.zone())
    return source.map((b) => ({ start: b.start, end: b.end }))
  })
  const folds = computed(() =>
    input.foldsOn.value
      ? dayFolds(blocks.value, occupiedSegments.value).filter((f) => !input.openedFolds.value.has(f.key))
      : [],
  )
  const earlyFolds = computed(() => folds.value.filter((f) => f.kind === 'gap'))
  const gaps = computed(() =>
    isFuture.value
      ? []
      : inAxisOrder(
          cutAroundFolds(dayGaps(occupiedSegments.value, todayMinute.value), folds.value),
          input.order.value,
        ),
  )
  const smallGaps = computed(() =>
    shortGaps(occupiedSegments.value, todayMinute.value).filter((g) => !overlapsAny(g, earlyFolds.value)),
  )
  const axis = computed(() => buildAxis(occupiedSegments.value, folds.value, input.order.value))

  const labels = computed(() => {
    const marks = new Set(axis.value.boundaries)
    if (occupiedSegments.value.length === 0) for (let h = 0; h <= 24; h += 1) marks.add(h * 60)
    const sorted = [...marks]
      .filter((m) => !folds.value.some((f) => m > f.start && m < f.end))
      .sort((a, b) => a - b)
    const total = axis.value.totalHeight
    return inAxisOrder(sorted, input.order.value).map((m) => {
      const top = axis.value.position(m)
      // Labels centre on their line, except at the two ends where half of them would be cut off.
      const shift = top < 8 ? '0' : top > total - 8 ? '-100%' : '-50%'
      return {
        minute: m,
        style: { top: `${top}px`, transform: `translateY(${shift})` },
        text: minuteLabel(m),
      }
    })
  })

  const wakeMinute = computed(() => {
    const w = input.wakePoint()
    if (!w || !Number.isFinite(w.minute) || w.minute < 0 || w.minute > DAY_MINUTES) return null
    if ((w.date && w.date !== input.date()) || (w.zone && w.zone !== input.zone())) return null
    return w.minute
  })
  const latest = computed(() => latestPoint(occupiedSegments.value, todayMinute.value, wakeMinute.value))
  const scrollHeight = computed(() =>
    visibleHeight(axis.value, occupiedSegments.value.length > 0, latest.value),
  )

  function isFolded(block: RecordBlock): boolean {
    return folds.value.some((f) => f.key === block.key && f.kind === 'record')
  }

  return {
    todayMinute,
    blocks,
    orderedBlocks,
    occupiedSegments,
    folds,
    earlyFolds,
    gaps,
    smallGaps,
    axis,
    labels,
    wakeMinute,
    latest,
    scrollHeight,
    isFolded,
  }
}
