// The checks a draft passes before its one batch save: each item on its own, then the lines
// against each other. Times are read in the account zone. Pure: no Vue, no requests.

import { wallClockToInstant, isExistingDate } from '@/core/time/timeZone'
import { MAX_TAGS, isValidTagPath, type ReadLine } from './draftLines'

export const MAX_CONTENT = 1000
export const FUTURE_GRACE_MS = 60_000

export type ItemProblem =
  'content' | 'missingTime' | 'invalidTime' | 'skippedTime' | 'endBeforeStart' | 'future' | 'tags'

export interface CheckedRecord {
  line: number
  startTime: string
  endTime: string
  content: string
  tags: string[]
}

export type CheckResult =
  | { records: CheckedRecord[] }
  | { item: number; problem: ItemProblem }
  | { overlap: [number, number] }
  | { none: true }

function realClock(point: { date: string; time: string }): boolean {
  const [y, m, d] = point.date.split('-').map(Number)
  const [h, min] = point.time.split(':').map(Number)
  return isExistingDate(y, m, d) && h >= 0 && h <= 23 && min >= 0 && min <= 59
}

function wall(point: { date: string; time: string }): string {
  const [h, m] = point.time.split(':')
  return `${point.date}T${h.padStart(2, '0')}:${m}`
}

/**
 * Tags the line keeps: those of the library and the ticked new ones; others are dropped.
 * `now` is the moment of the save.
 */
export function checkDraft(
  lines: readonly ReadLine[],
  options: { zone: string; now: number; library: readonly string[]; tickedNewTags: readonly string[] },
): CheckResult {
  if (!lines.length) return { none: true }
  const kept = new Set([...options.library, ...options.tickedNewTags])
  const records: CheckedRecord[] = []
  for (const [index, line] of lines.entries()) {
    const item = index + 1
    const tags = line.tags.filter((tag) => kept.has(tag))
    const content = line.content.trim()
    if (!content || [...content].length > MAX_CONTENT) return { item, problem: 'content' }
    if (!line.start || !line.end) return { item, problem: 'missingTime' }
    if (!realClock(line.start) || !realClock(line.end)) return { item, problem: 'invalidTime' }
    let startTime: string
    let endTime: string
    try {
      startTime = wallClockToInstant(wall(line.start), options.zone)
      endTime = wallClockToInstant(wall(line.end), options.zone)
    } catch {
      return { item, problem: 'skippedTime' }
    }
    if (Date.parse(endTime) <= Date.parse(startTime)) return { item, problem: 'endBeforeStart' }
    if (Date.parse(endTime) > options.now + FUTURE_GRACE_MS) return { item, problem: 'future' }
    if (tags.length > MAX_TAGS || tags.some((tag) => !isValidTagPath(tag))) return { item, problem: 'tags' }
    records.push({ line: line.line, startTime, endTime, content, tags })
  }
  // The first pair in line order whose intervals overlap.
  for (let i = 0; i < records.length; i++) {
    for (let j = i + 1; j < records.length; j++) {
      const a = records[i]
      const b = records[j]
      if (Date.parse(a.startTime) < Date.parse(b.endTime) && Date.parse(b.startTime) < Date.parse(a.endTime))
        return { overlap: [a.line, b.line] }
    }
  }
  return { records }
}
