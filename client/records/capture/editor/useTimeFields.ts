// The editor's start and end fields and, in the canvas entry, their tie to the range leading the
// text: the page keeps the whole line ("14:00-15:00 写报告") while the text field shows only what
// follows the range, and every edit on either side is written back as one whole line.

import { reactive, watch } from 'vue'
import {
  joinLeadingRange,
  normaliseClock,
  splitLeadingRange,
  withoutLeadingRange,
  type ClockRange,
} from './leadingRange'
import { initialRange } from './timeRangeCheck'

export interface CanvasDraft {
  /** The whole text of the box, range included. */
  text: string
  start: string
  end: string
  /** The range the canvas last wrote into the text ("HH:mm-HH:mm"), if any. */
  lastRange: string | null
}

export interface TimeFieldsOptions {
  text: () => string
  entryMode: () => boolean
  zone: () => string
  writeText: (text: string) => void
  onTimeChange: (range: { startTime: string; endTime: string }) => void
}

function validRange(fields: ClockRange): ClockRange | null {
  const start = normaliseClock(fields.start)
  const end = normaliseClock(fields.end)
  return start && end ? { start, end } : null
}

export function useTimeFields(options: TimeFieldsOptions) {
  const fields = reactive<ClockRange>(initialRange(options.zone()))
  let lastRange: string | null = null

  function setFields(range: ClockRange): void {
    if (fields.start === range.start && fields.end === range.end) return
    fields.start = range.start
    fields.end = range.end
    options.onTimeChange({ startTime: range.start, endTime: range.end })
  }

  /** What the text field shows: in the canvas entry, the text without its leading range. */
  function shownText(): string {
    return options.entryMode() ? withoutLeadingRange(options.text()) : options.text()
  }

  // In the canvas entry the fields follow the range the page holds.
  watch(
    [options.text, options.entryMode],
    ([text, entry]) => {
      if (!entry) return
      const leading = splitLeadingRange(text)
      if (leading) setFields({ start: leading.start, end: leading.end })
    },
    { immediate: true },
  )

  /** The text field changed to `value`; returns the whole text the page should hold. */
  function textFromInput(value: string): string {
    if (!options.entryMode()) return value
    // A range typed at the start moves into the fields once both of its times are valid.
    const typed = splitLeadingRange(value)
    if (typed) {
      setFields({ start: typed.start, end: typed.end })
      return joinLeadingRange(typed, typed.rest)
    }
    return joinLeadingRange(validRange(fields), value)
  }

  /** A field was edited; in the canvas entry the text's leading range is rewritten. */
  function changeFields(range: ClockRange): void {
    const rest = shownText()
    setFields(range)
    if (!options.entryMode()) return
    const valid = validRange(fields)
    if (valid) options.writeText(joinLeadingRange(valid, rest))
  }

  /** The canvas chose a range: it becomes the fields and the text's leading range. */
  function applyCanvasRange(start: string, end: string): void {
    const range = validRange({ start, end: end === '24:00' ? '00:00' : end })
    if (!range) return
    setFields(range)
    lastRange = `${range.start}-${range.end}`
    options.writeText(joinLeadingRange(range, withoutLeadingRange(options.text())))
  }

  function takeCanvasDraft(): CanvasDraft {
    return { text: options.text(), start: fields.start, end: fields.end, lastRange }
  }

  function restoreCanvasDraft(draft: CanvasDraft): void {
    setFields({ start: draft.start, end: draft.end })
    lastRange = draft.lastRange
    options.writeText(draft.text)
  }

  /** The text of an entry emptied of everything but its range. */
  function rangeOnlyText(): string {
    return joinLeadingRange(validRange(fields), '')
  }

  function reset(): void {
    lastRange = null
    setFields(initialRange(options.zone()))
  }

  return {
    fields,
    shownText,
    textFromInput,
    changeFields,
    applyCanvasRange,
    takeCanvasDraft,
    restoreCanvasDraft,
    rangeOnlyText,
    reset,
  }
}
