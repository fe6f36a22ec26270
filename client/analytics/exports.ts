/**
 * The analytics exports: the period's records as CSV, JSON or Markdown (one
 * file, or one file per day in a ZIP), its todos as CSV or JSON, and a
 * picture of the page as PNG or PDF. Every file is handed to the browser as
 * a download (the desktop shell turns that into a save dialog).
 *
 * CSV fields are all quoted (RFC 4180); a text field that a spreadsheet would
 * read as a formula (leading =, +, -, @, tab or carriage return) gets a
 * leading apostrophe.
 */
import type { TimeRecord } from '@/records/types'
import type { Todo } from '@/todos/types'
import { instantToWallClock } from '@/core/time/timeZone'

/** A record's length in whole minutes; 0 for an unreadable or non-positive span. */
function recordMinutes(record: TimeRecord): number {
  const span = Date.parse(record.end_time) - Date.parse(record.start_time)
  return Number.isFinite(span) && span > 0 ? Math.round(span / 60000) : 0
}

export type RecordFormat = 'csv' | 'json' | 'md'

/** Day → plain text of that day's review (YYYY-MM-DD keys). */
export type ReviewNotes = Record<string, string>

export interface ExportRecord {
  id: number
  date: string
  startTime: string
  endTime: string
  content: string
  tags: string[]
  duration: number
}

const FORMULA_START = /^[=+\-@\t\r]/

export function csvField(value: unknown): string {
  let text = value === null || value === undefined ? '' : String(value)
  if (FORMULA_START.test(text)) text = `'${text}`
  return `"${text.replace(/"/g, '""')}"`
}

function csvNumber(value: number | null | undefined): string {
  return value === null || value === undefined || !Number.isFinite(value) ? '""' : `"${value}"`
}

function oneLine(text: string): string {
  return text.replace(/\r\n|\r|\n/g, ' ')
}

/** 2026-11-05 → 2026/11/5. */
export function dayKeyOf(date: string): string {
  const [y, m, d] = date.split('-').map(Number)
  return `${y}/${m}/${d}`
}

export interface DayGroup {
  key: string
  date: string
  records: ExportRecord[]
}

export function groupByDay(records: TimeRecord[], zone: string): DayGroup[] {
  const groups = new Map<string, DayGroup>()
  for (const r of records) {
    const wall = instantToWallClock(r.start_time, zone)
    const endWall = instantToWallClock(r.end_time, zone)
    const date = wall.slice(0, 10)
    const key = dayKeyOf(date)
    let group = groups.get(key)
    if (!group) {
      group = { key, date, records: [] }
      groups.set(key, group)
    }
    group.records.push({
      id: r.id,
      date: key,
      startTime: wall.slice(11, 16),
      endTime: endWall.slice(11, 16),
      content: r.content ?? '',
      tags: r.tags ?? [],
      duration: recordMinutes(r),
    })
  }
  return [...groups.values()]
}

const RECORD_HEADER = ['日期', '开始时间', '结束时间', '内容', '标签', '时长(分钟)'].join(',')

function recordLine(r: ExportRecord): string {
  return [
    csvField(r.date),
    csvField(r.startTime),
    csvField(r.endTime),
    csvField(r.content),
    csvField(r.tags.join(', ')),
    csvNumber(r.duration),
  ].join(',')
}

export function recordsCsv(groups: DayGroup[], notes: ReviewNotes): string {
  const lines = [RECORD_HEADER, ...groups.flatMap((g) => g.records.map(recordLine))]
  const noted = groups.filter((g) => notes[g.date])
  let text = lines.join('\n')
  if (noted.length) {
    text +=
      '\n\n# 复盘笔记\n日期,内容\n' +
      noted.map((g) => `${csvField(g.key)},${csvField(oneLine(notes[g.date]))}`).join('\n')
  }
  return text
}

export function dayCsv(group: DayGroup, note: string | undefined): string {
  let text = '\uFEFF' + [RECORD_HEADER, ...group.records.map(recordLine)].join('\n')
  if (note) text += `\n# 复盘笔记\n${csvField(oneLine(note))}`
  return text
}

function rawTimes(records: TimeRecord[]): Map<number, { startTime: string; endTime: string }> {
  return new Map(records.map((r) => [r.id, { startTime: r.start_time, endTime: r.end_time }]))
}

function jsonRecords(group: DayGroup, raw: Map<number, { startTime: string; endTime: string }>) {
  return group.records.map((r) => ({
    id: r.id,
    date: r.date,
    startTime: raw.get(r.id)?.startTime ?? r.startTime,
    endTime: raw.get(r.id)?.endTime ?? r.endTime,
    content: r.content,
    tags: r.tags,
    duration: r.duration,
  }))
}

export function recordsJson(
  groups: DayGroup[],
  records: TimeRecord[],
  notes: ReviewNotes,
  now: Date,
): string {
  const raw = rawTimes(records)
  const list = groups.flatMap((g) => jsonRecords(g, raw))
  const out: Record<string, unknown> = {
    exportDate: now.toISOString(),
    recordsCount: list.length,
    records: list,
  }
  const reviews = Object.fromEntries(groups.filter((g) => notes[g.date]).map((g) => [g.date, notes[g.date]]))
  if (Object.keys(reviews).length) out.dailyReviews = reviews
  return JSON.stringify(out, null, 2)
}

export function dayJson(group: DayGroup, records: TimeRecord[], note: string | undefined, now: Date): string {
  const list = jsonRecords(group, rawTimes(records))
  const out: Record<string, unknown> = {
    exportDate: now.toISOString(),
    date: group.key,
    recordsCount: list.length,
    records: list,
  }
  if (note) out.review = note
  return JSON.stringify(out, null, 2)
}

function dayTotal(group: DayGroup): string {
  const minutes = group.records.reduce((s, r) => s + r.duration, 0)
  return `**当日总时长**: ${Math.floor(minutes / 60)}小时${minutes % 60}分钟`
}

function markdownRecords(group: DayGroup): string[] {
  const lines: string[] = []
  for (const r of group.records) {
    lines.push(`- **${r.startTime} - ${r.endTime}** (${r.duration}分钟)`)
    lines.push(`  ${r.content}`)
    if (r.tags.length) lines.push(`  标签: ${r.tags.map((t) => `\`${t}\``).join(', ')}`)
    lines.push('')
  }
  return lines
}

export function recordsMarkdown(groups: DayGroup[], notes: ReviewNotes, now: Date): string {
  const count = groups.reduce((s, g) => s + g.records.length, 0)
  const lines = ['# 时间记录报告', `导出时间: ${now.toLocaleString('zh-CN')}`, `记录总数: ${count} 条`, '']
  for (const g of groups) {
    lines.push(`## ${g.key}`, dayTotal(g), '', ...markdownRecords(g))
    if (notes[g.date]) lines.push('### 复盘笔记', notes[g.date], '')
    lines.push('')
  }
  return lines.join('\n')
}

export function dayMarkdown(group: DayGroup, note: string | undefined): string {
  const lines = [
    `# ${group.key} 时间记录`,
    dayTotal(group),
    `**记录数**: ${group.records.length} 条`,
    '',
    ...markdownRecords(group),
  ]
  if (note) lines.push('### 复盘笔记', note, '')
  return lines.join('\n')
}

const TODO_STATUS: Record<string, string> = {
  completed: '已完成',
  'in-progress': '进行中',
  cancelled: '已取消',
}

/** A todo keeps its efforts in hours; the export's columns are minutes. */
function minutesOfHours(hours: number | null | undefined): number | null {
  return typeof hours === 'number' && Number.isFinite(hours) ? Math.round(hours * 60) : null
}

export function todosCsv(todos: Todo[]): string {
  const header = [
    '任务标题',
    '状态',
    '优先级',
    '预估时间(分钟)',
    '实际时间(分钟)',
    '任务日期',
    '完成时间',
    '标签',
    '描述',
  ].join(',')
  const lines = todos.map((t) =>
    [
      csvField(t.title),
      csvField(TODO_STATUS[t.status ?? ''] ?? '待办'),
      csvNumber(t.priority ?? 3),
      csvNumber(minutesOfHours(t.estimatedTime)),
      csvNumber(minutesOfHours(t.actualTime)),
      csvField(t.taskDate ?? ''),
      csvField(t.completedAt ?? ''),
      csvField((t.tags ?? []).join(', ')),
      csvField(t.description ?? ''),
    ].join(','),
  )
  return [header, ...lines].join('\n')
}

export function todosJson(todos: Todo[], now: Date): string {
  return JSON.stringify(
    {
      exportDate: now.toISOString(),
      todosCount: todos.length,
      todos: todos.map((t) => ({
        id: t.id,
        title: t.title,
        status: t.status,
        priority: t.priority ?? 3,
        estimatedTime: t.estimatedTime ?? null,
        actualTime: t.actualTime ?? null,
        taskDate: t.taskDate ?? null,
        completedAt: t.completedAt ?? null,
        tags: t.tags ?? [],
        description: t.description ?? '',
      })),
    },
    null,
    2,
  )
}

const MEDIA: Record<RecordFormat, string> = {
  csv: 'text/csv;charset=utf-8',
  json: 'application/json;charset=utf-8',
  md: 'text/markdown;charset=utf-8',
}

export function recordFile(
  format: RecordFormat,
  groups: DayGroup[],
  records: TimeRecord[],
  notes: ReviewNotes,
  now: Date,
): Blob {
  const text =
    format === 'csv'
      ? recordsCsv(groups, notes)
      : format === 'json'
        ? recordsJson(groups, records, notes, now)
        : recordsMarkdown(groups, notes, now)
  return new Blob([text], { type: MEDIA[format] })
}

export async function recordArchive(
  format: RecordFormat,
  groups: DayGroup[],
  records: TimeRecord[],
  notes: ReviewNotes,
  now: Date,
): Promise<Blob> {
  const { default: JSZip } = await import('jszip')
  const zip = new JSZip()
  for (const g of groups) {
    const note = notes[g.date]
    const text =
      format === 'csv'
        ? dayCsv(g, note)
        : format === 'json'
          ? dayJson(g, records, note, now)
          : dayMarkdown(g, note)
    zip.file(`${g.key.replace(/\//g, '-')}.${format}`, text)
  }
  return zip.generateAsync({ type: 'blob' })
}

/** A4 page and image placement: landscape when more than 1.2 times as wide as high. */
export function pdfLayout(width: number, height: number) {
  const landscape = width > height * 1.2
  const pageW = landscape ? 297 : 210
  const pageH = landscape ? 210 : 297
  const margin = 10
  let w = pageW - 2 * margin
  let h = (height / width) * w
  if (h > pageH - 2 * margin) {
    h = pageH - 2 * margin
    w = (width / height) * h
  }
  return {
    orientation: landscape ? ('landscape' as const) : ('portrait' as const),
    x: (pageW - w) / 2,
    y: (pageH - h) / 2,
    w,
    h,
  }
}
