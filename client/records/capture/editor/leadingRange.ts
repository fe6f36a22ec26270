// The time range at the front of a capture line, in the two forms the editor meets it: written by
// the canvas ("14:00-16:15 ") and typed by the user ("0920-1030", "9:00到10:30+"). In the canvas
// entry the range lives in the time fields while the text field shows only what follows it.

export interface ClockRange {
  /** HH:mm */
  start: string
  /** HH:mm */
  end: string
}

export interface LeadingRange extends ClockRange {
  /** The text after the range (one separating blank dropped). */
  rest: string
}

const CLOCK = String.raw`(\d{4}|\d{1,2}:\d{2})`
const SEPARATOR = String.raw`[ \t]*(?:-|–|—|~|～|到|至)[ \t]*`
// The optional plus lets a user close a range typed on a phone keyboard without a blank.
const LEADING = new RegExp(String.raw`^[ \t]*${CLOCK}${SEPARATOR}${CLOCK}(?![\d:])[ \t]*[+＋➕]?[ \t]?`)
// A range heading a line, in the forms the time picker replaces (separator as the parser reads them).
const LINE_RANGE = new RegExp(String.raw`^[ \t]*${CLOCK}${SEPARATOR}${CLOCK}(?![\d:])[ \t]*`)

/** "0920" or "9:20" → "09:20"; null for anything else or a time past 23:59. */
export function normaliseClock(value: string): string | null {
  const match = /^\s*(\d{1,2}):?(\d{2})\s*$/.exec(value)
  if (!match || (!value.includes(':') && match[1].length !== 2)) return null
  const hour = Number(match[1])
  const minute = Number(match[2])
  if (hour > 23 || minute > 59) return null
  return `${String(hour).padStart(2, '0')}:${String(minute).padStart(2, '0')}`
}

/** The range leading `text` when both of its times are valid clock times. */
export function splitLeadingRange(text: string): LeadingRange | null {
  const match = LEADING.exec(text)
  if (!match) return null
  const start = normaliseClock(match[1])
  const end = normaliseClock(match[2])
  if (!start || !end) return null
  return { start, end, rest: text.slice(match[0].length) }
}

/** The text the page holds for a range and what follows it. */
export function joinLeadingRange(range: Partial<ClockRange> | null, rest: string): string {
  const start = range?.start ? normaliseClock(range.start) : null
  const end = range?.end ? normaliseClock(range.end) : null
  return start && end ? `${start}-${end} ${rest}` : rest
}

/** The text without its leading range (the whole text when it has none). */
export function withoutLeadingRange(text: string): string {
  return splitLeadingRange(text)?.rest ?? text
}

/** Minutes since midnight of an HH:mm clock. */
export function clockMinutes(clock: string): number {
  const [hour, minute] = clock.split(':').map(Number)
  return hour * 60 + minute
}

/** HH:mm of a minute count, wrapped into one day. */
export function clockOf(minutes: number): string {
  const wrapped = ((Math.round(minutes) % 1440) + 1440) % 1440
  return `${String(Math.floor(wrapped / 60)).padStart(2, '0')}:${String(wrapped % 60).padStart(2, '0')}`
}

/**
 * Writes "start-end " at the start of the line holding the caret, replacing a range already
 * heading that line. Returns the new text and the caret at the end of that line, where the
 * activity is written next.
 */
export function writeRangeOnLine(
  text: string,
  caret: number,
  range: ClockRange,
): { text: string; caret: number } {
  const at = Math.max(0, Math.min(caret, text.length))
  const lineStart = text.lastIndexOf('\n', at - 1) + 1
  const nextBreak = text.indexOf('\n', lineStart)
  const lineEnd = nextBreak < 0 ? text.length : nextBreak
  const line = text.slice(lineStart, lineEnd)
  const head = LINE_RANGE.exec(line)
  const body = head ? line.slice(head[0].length) : line.replace(/^[ \t]+/, '')
  const written = `${range.start}-${range.end} `
  return {
    text: text.slice(0, lineStart) + written + body + text.slice(lineEnd),
    caret: lineStart + written.length + body.length,
  }
}

/** Inserts " #tag" at the caret; the caret ends after the tag. */
export function insertTagAt(text: string, caret: number, tag: string): { text: string; caret: number } {
  const at = Math.max(0, Math.min(caret, text.length))
  const inserted = ` #${tag}`
  return { text: text.slice(0, at) + inserted + text.slice(at), caret: at + inserted.length }
}
