// Rows and the summary line under the capture box, and the save button's state, from the text alone.

import { parseMultipleRecords, type ParseResult } from '../timeParser'
import { cleanContent, formatTime, reviewEntry, type ParserNotice } from '../timeParserPreview'
import { generateTags, type RecordTagFields } from '@/tags/tagRules'

export type RowState = 'ready' | 'draft' | 'issue'

export interface PreviewRow {
  result: ParseResult
  activity: string
  tags: string[]
  newTags: string[]
  timeRange: string
  date: string
  minutes: number
  state: RowState
  issue: ParserNotice | null
  /** A savable entry that is long (more than 400 characters): saved as it is, with a hint. */
  warning: ParserNotice | null
}

export interface CapturePreview {
  rows: PreviewRow[]
  ready: PreviewRow[]
  openStart: boolean
  freeText: boolean
}

const LEADING_RANGE = /^(?:\d{4}[-/]\d{1,2}[-/]\d{1,2}\s*)?(?:\d{1,2}:\d{2}|\d{4})\s*[-—–~～至]/

function monthDay(date: Date, zone: string): string {
  const parts = new Intl.DateTimeFormat('en-CA', {
    timeZone: zone,
    month: 'numeric',
    day: 'numeric',
  }).formatToParts(date)
  const month = parts.find((p) => p.type === 'month')?.value ?? ''
  const day = parts.find((p) => p.type === 'day')?.value ?? ''
  return `${month}/${day}`
}

/**
 * The paths that saving an entry adds to the library: its new tags and every path it uses that the
 * library lacks. The preview counts this same list, so 工作/新项目 counts as new beside 工作.
 */
export function entryNewTags(fields: RecordTagFields, library: readonly string[]): string[] {
  const known = new Set(library)
  const paths: string[] = []
  for (const path of [...fields.newTags, ...fields.hierarchicalTags.map((h) => h.full)]) {
    if (!known.has(path) && !paths.includes(path)) paths.push(path)
  }
  return paths
}

export function buildPreview(
  text: string,
  date: string,
  zone: string,
  library: readonly string[],
): CapturePreview {
  if (!text.trim()) return { rows: [], ready: [], openStart: false, freeText: false }
  const results = parseMultipleRecords(text, date, { timeZone: zone })
  const rows = results.map((result): PreviewRow => {
    const review = reviewEntry(result, zone)
    const tagFields = generateTags(result.content, library)
    const hasTimes = result.startTime !== null && result.endTime !== null
    const activity = cleanContent(result.content)
    let state: RowState = 'issue'
    if (review.savable) state = 'ready'
    else if (hasTimes && activity === '' && !result.openStart) state = 'draft'
    const timeRange = hasTimes
      ? `${formatTime(result.startTime as Date, zone)}-${formatTime(result.endTime as Date, zone)}`
      : result.startTime
        ? formatTime(result.startTime, zone)
        : ''
    return {
      result,
      activity,
      tags: tagFields.hierarchicalTags.length
        ? tagFields.hierarchicalTags.map((h) => h.full)
        : tagFields.tags,
      newTags: entryNewTags(tagFields, library),
      timeRange,
      date: result.startTime ? monthDay(result.startTime, zone) : '',
      minutes: hasTimes ? Math.round(result.duration) : 0,
      state,
      issue: state === 'issue' ? review.issue : null,
      warning: state === 'ready' ? review.warning : null,
    }
  })
  const ready = rows.filter((r) => r.state === 'ready')
  const openStart = rows.length === 1 && rows[0].result.openStart && rows[0].result.startTime !== null
  const lines = text.split(/\r\n|\r|\n/)
  const freeText = ready.length === 0 && !openStart && !lines.some((l) => LEADING_RANGE.test(l.trim()))
  return { rows, ready, openStart, freeText }
}

export type SummaryKind =
  | { key: 'openStart' }
  | { key: 'freeText' }
  | { key: 'mixed'; ready: number; pending: number }
  | { key: 'allReady'; count: number }
  | { key: 'timeChosen' }
  | { key: 'needMore' }

export function summaryOf(preview: CapturePreview): SummaryKind | null {
  const { rows, ready } = preview
  if (rows.length === 0) return null
  if (preview.openStart) return { key: 'openStart' }
  if (preview.freeText) return { key: 'freeText' }
  if (ready.length > 0 && ready.length < rows.length)
    return { key: 'mixed', ready: ready.length, pending: rows.length - ready.length }
  if (ready.length === rows.length) return { key: 'allReady', count: ready.length }
  if (rows.every((r) => r.state === 'draft')) return { key: 'timeChosen' }
  return { key: 'needMore' }
}

export type SaveButtonKey = 'saving' | 'save' | 'freeText' | 'cannotSave' | 'empty'

/** The catalogue key of each save button text. */
export const SAVE_BUTTON_TEXTS: Record<SaveButtonKey, string> = {
  saving: 'recordPage.capture.saving',
  save: 'recordPage.capture.save',
  freeText: 'recordPage.capture.saveFreeText',
  cannotSave: 'recordPage.capture.cannotSave',
  empty: 'recordPage.capture.empty',
}

export function saveButtonKey(text: string, preview: CapturePreview, saving: boolean): SaveButtonKey {
  if (saving) return 'saving'
  if (preview.ready.length > 0) return 'save'
  // A start time with words starts the record "in progress": saving works, so the button says so.
  if (preview.openStart && preview.rows[0].result.content.trim() !== '') return 'save'
  if (preview.freeText) return 'freeText'
  return text.trim() ? 'cannotSave' : 'empty'
}
