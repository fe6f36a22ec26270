// The AI parse draft as text, one record per line, both ways:
//   [YYYY-MM-DD ]H:MM|待补充 <sep> [YYYY-MM-DD ]H:MM|待补充 content #tag #"tag with blanks"
// A missing start date is the panel's date; a missing end date is the start's. "#" and "\" of the
// content are written "\#" and "\\". Pure: no Vue, no requests.

export const MISSING_TIME = '待补充'
export const MAX_TAGS = 5

export interface DraftItem {
  id: number
  selected: boolean
  content: string
  /** "YYYY-MM-DDTHH:mm", or empty when the time is to be filled in. */
  start: string
  end: string
  tags: string[]
  newTags: string[]
  source: string
  note: string
}

/** A tag path this panel accepts: 1–60 characters, no "#" or line breaks, 1–3 non-empty levels. */
export function isValidTagPath(path: string): boolean {
  if (path.length < 1 || path.length > 60 || /[#\r\n]/.test(path)) return false
  const segments = path.split('/')
  return segments.length <= 3 && segments.every((segment) => segment.trim().length > 0)
}

/** The first `limit` valid, distinct paths. */
export function validTags(values: readonly unknown[] | undefined, limit = MAX_TAGS): string[] {
  const out: string[] = []
  for (const value of values ?? []) {
    if (typeof value !== 'string') continue
    const path = value.trim()
    if (isValidTagPath(path) && !out.includes(path)) out.push(path)
    if (out.length >= limit) break
  }
  return out
}

const PLAIN_TAG = /^[^\s"\\#]+$/

function tagWord(tag: string): string {
  return PLAIN_TAG.test(tag) ? `#${tag}` : `#${JSON.stringify(tag)}`
}

function escapeContent(content: string): string {
  return content
    .replace(/\\/g, '\\\\')
    .replace(/#/g, '\\#')
    .replace(/[\r\n]+/g, ' ')
}

function timeWord(value: string, dayShown: string | null): { day: string | null; text: string } {
  if (!value) return { day: null, text: MISSING_TIME }
  const day = value.slice(0, 10)
  const time = value.slice(11, 16)
  return { day, text: day === dayShown ? time : `${day} ${time}` }
}

/** One draft item as a line; `panelDate` is the day the panel parsed for. */
export function formatDraftLine(
  item: Pick<DraftItem, 'start' | 'end' | 'content' | 'tags' | 'newTags'>,
  panelDate: string,
): string {
  const start = timeWord(item.start, panelDate)
  const end = timeWord(item.end, start.day ?? panelDate)
  const tags = [...item.tags, ...item.newTags.filter((tag) => !item.tags.includes(tag))].map(tagWord)
  return [`${start.text}-${end.text}`, escapeContent(item.content.trim()), ...tags].filter(Boolean).join(' ')
}

export function formatDraft(items: readonly DraftItem[], panelDate: string): string {
  return items.map((item) => formatDraftLine(item, panelDate)).join('\n')
}

// ---- reading back ----

export type LineProblem = 'format' | 'tagQuote' | 'tagInvalid' | 'noContent' | 'tooManyTags'

export interface ReadLine {
  /** Line number in the text, from 1. */
  line: number
  start: { date: string; time: string } | null
  end: { date: string; time: string } | null
  content: string
  tags: string[]
}

export type ReadResult = { lines: ReadLine[] } | { line: number; problem: LineProblem } | { tooMany: true }

const DATE = String.raw`(\d{4}-\d{2}-\d{2})(?:[ \t\u3000]+|T)`
const TIME = String.raw`(\d{1,2}[:：]\d{2}|待补充)`
const LINE = new RegExp(
  String.raw`^(?:${DATE})?${TIME}[ \t\u3000]*[-—–~～至][ \t\u3000]*(?:${DATE})?${TIME}(?:[ \t\u3000]+([\s\S]*))?$`,
)

type ContentRead = { content: string; tags: string[] } | { problem: LineProblem }

function readContent(text: string): ContentRead {
  let content = ''
  const tags: string[] = []
  let i = 0
  while (i < text.length) {
    const c = text[i]
    if (c === '\\' && (text[i + 1] === '#' || text[i + 1] === '\\')) {
      content += text[i + 1]
      i += 2
      continue
    }
    if (c === '#' && text[i + 1] === '"') {
      // A JSON string: up to the first quote that is not escaped.
      let j = i + 2
      while (j < text.length && text[j] !== '"') j += text[j] === '\\' ? 2 : 1
      if (j >= text.length) return { problem: 'tagQuote' }
      let tag: unknown
      try {
        tag = JSON.parse(text.slice(i + 1, j + 1))
      } catch {
        return { problem: 'tagQuote' }
      }
      if (typeof tag !== 'string' || !isValidTagPath(tag)) return { problem: 'tagInvalid' }
      if (!tags.includes(tag)) tags.push(tag)
      i = j + 1
      continue
    }
    if (c === '#' && text[i + 1] && !/\s/.test(text[i + 1])) {
      let j = i + 1
      while (j < text.length && !/\s/.test(text[j])) j++
      const tag = text.slice(i + 1, j)
      if (!isValidTagPath(tag)) return { problem: 'tagInvalid' }
      if (!tags.includes(tag)) tags.push(tag)
      i = j
      continue
    }
    content += c
    i++
  }
  content = content.replace(/\s+/g, ' ').trim()
  if (!content) return { problem: 'noContent' }
  if (tags.length > MAX_TAGS) return { problem: 'tooManyTags' }
  return { content, tags }
}

function point(
  date: string | undefined,
  time: string,
  fallbackDate: string,
): { date: string; time: string } | null {
  if (time === MISSING_TIME) return null
  return { date: date ?? fallbackDate, time: time.replace('：', ':') }
}

/** Reads every non-empty line; the first line that does not fit stops the reading. */
export function readDraft(text: string, panelDate: string, maxLines = 30): ReadResult {
  const raw = text.split(/\r?\n/)
  const filled = raw.map((line, index) => ({ line: line.trim(), number: index + 1 })).filter((x) => x.line)
  if (filled.length > maxLines) return { tooMany: true }
  const lines: ReadLine[] = []
  for (const { line, number } of filled) {
    const match = LINE.exec(line)
    if (!match) return { line: number, problem: 'format' }
    const [, startDate, startTime, endDate, endTime, rest] = match
    const body = readContent(rest ?? '')
    if ('problem' in body) return { line: number, problem: body.problem }
    const start = point(startDate, startTime, panelDate)
    lines.push({
      line: number,
      start,
      end: point(endDate, endTime, start?.date ?? startDate ?? panelDate),
      content: body.content,
      tags: body.tags,
    })
  }
  return { lines }
}
