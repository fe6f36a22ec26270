/**
 * Todo export: which todos a range keeps, the CSV file (every field quoted, RFC 4180, and a
 * leading = + - @ defused so that a spreadsheet never reads a title as a formula) and the
 * printable list (every user field escaped).
 */
import { addDaysToDate, daysInMonth } from '@/core/time/timeZone'
import type { Todo } from '../types'

export const EXPORT_RANGES = ['today', 'week', 'month', 'quarter', 'year', 'all'] as const
export type ExportRange = (typeof EXPORT_RANGES)[number]

export const RANGE_NAMES: Record<ExportRange, string> = {
  today: '今日',
  week: '本周',
  month: '本月',
  quarter: '本季度',
  year: '本年',
  all: '全部',
}

const STATUS_WORDS: Record<string, string> = {
  pending: '待开始',
  'in-progress': '进行中',
  completed: '已完成',
  cancelled: '已取消',
}

/** The first and last day of a range around `today`; null for "all". */
export function rangeBounds(range: ExportRange, today: string): [string, string] | null {
  const [year, month] = today.split('-').map(Number)
  const pad = (n: number) => String(n).padStart(2, '0')
  switch (range) {
    case 'today':
      return [today, today]
    case 'week': {
      const [y, m, d] = today.split('-').map(Number)
      const weekday = (new Date(Date.UTC(y, m - 1, d)).getUTCDay() + 6) % 7
      const monday = addDaysToDate(today, -weekday)
      return [monday, addDaysToDate(monday, 6)]
    }
    case 'month':
      return [`${year}-${pad(month)}-01`, `${year}-${pad(month)}-${pad(daysInMonth(year, month))}`]
    case 'quarter': {
      const first = Math.floor((month - 1) / 3) * 3 + 1
      return [`${year}-${pad(first)}-01`, `${year}-${pad(first + 2)}-${pad(daysInMonth(year, first + 2))}`]
    }
    case 'year':
      return [`${year}-01-01`, `${year}-12-31`]
    case 'all':
      return null
  }
}

export function todosInRange(todos: readonly Todo[], range: ExportRange, today: string): Todo[] {
  const bounds = rangeBounds(range, today)
  if (!bounds) return [...todos]
  return todos.filter((todo) => !!todo.taskDate && todo.taskDate >= bounds[0] && todo.taskDate <= bounds[1])
}

export function statusWord(status: string): string {
  return STATUS_WORDS[status] ?? status
}

export function tagsOf(todo: Todo): string[] {
  if (Array.isArray(todo.tags) && todo.tags.length) return todo.tags
  return todo.tag ? [todo.tag] : []
}

/** A Chinese local date and time ("2026/5/3 14:05:00"), or "" without a valid instant. */
export function chineseDateTime(value: string | Date | null | undefined, timeZone?: string): string {
  if (!value) return ''
  const date = value instanceof Date ? value : new Date(value)
  if (Number.isNaN(date.getTime())) return ''
  return date.toLocaleString('zh-CN', { hour12: false, ...(timeZone ? { timeZone } : {}) })
}

/** One quoted CSV field; a text a spreadsheet would run as a formula gets a leading apostrophe. */
export function csvField(value: string): string {
  const defused = /^[=+\-@\t\r]/.test(value) ? `'${value}` : value
  return `"${defused.replace(/"/g, '""')}"`
}

export function buildCsv(todos: readonly Todo[], publicOrigin: string, timeZone?: string): string {
  const header = ['任务', '状态', '日期', '优先级', '标签', '完成时间'].map(csvField).join(',')
  const lines = todos.map((todo) =>
    [
      todo.title ?? '',
      statusWord(todo.status),
      todo.taskDate ?? '',
      String(todo.priority ?? 3),
      tagsOf(todo).join(', '),
      chineseDateTime(todo.completedAt, timeZone),
    ]
      .map(csvField)
      .join(','),
  )
  // Records end with a line feed; a field's own line breaks stay inside its quotes.
  // The credit names the public address only when one is configured; without it there is none.
  const credit = publicOrigin ? ['', csvField(`来自栗舟 ${publicOrigin}`)] : []
  return '\ufeff' + [header, ...lines, ...credit].join('\n') + '\n'
}

export function exportFileName(range: ExportRange, today: string, extension: string): string {
  return `${RANGE_NAMES[range]}待办-${today}.${extension}`
}

function escapeHtml(text: string): string {
  return text
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;')
    .replace(/'/g, '&#39;')
}

export interface PrintColours {
  text: string
  muted: string
  border: string
  accent: string
  background: string
}

export function buildPrintHtml(
  todos: readonly Todo[],
  range: ExportRange,
  now: Date,
  publicOrigin: string,
  colours: PrintColours,
  timeZone?: string,
): string {
  const title = `${RANGE_NAMES[range]}待办清单`
  const rows = todos
    .map(
      (todo) =>
        `<tr><td>${escapeHtml(todo.title ?? '')}</td><td>${escapeHtml(statusWord(todo.status))}</td>` +
        `<td>${escapeHtml(todo.taskDate ?? '')}</td><td>${escapeHtml(tagsOf(todo).join(', '))}</td>` +
        `<td>${escapeHtml(chineseDateTime(todo.completedAt, timeZone))}</td></tr>`,
    )
    .join('')
  const c = Object.fromEntries(Object.entries(colours).map(([k, v]) => [k, v.replace(/[;{}<>]/g, '')]))
  return `<!doctype html><html lang="zh-CN"><head><meta charset="utf-8"><title>${title}</title><style>
body{font-family:-apple-system,"PingFang SC","Noto Sans CJK SC","Microsoft YaHei",sans-serif;color:${c.text};background:${c.background};margin:32px}
h1{font-size:22px;margin:0 0 6px;color:${c.accent}}
.meta{color:${c.muted};font-size:13px;margin:0 0 16px}
table{width:100%;border-collapse:collapse;font-size:13px}
th,td{border:1px solid ${c.border};padding:6px 8px;text-align:left;vertical-align:top;white-space:pre-wrap}
th{background:${c.border}}
.credit{margin-top:18px;color:${c.muted};font-size:12px}
.credit a{color:${c.accent}}
@media print{body{margin:10mm}}
</style></head><body><h1>${title}</h1>
<p class="meta">导出时间：${escapeHtml(chineseDateTime(now, timeZone))} · 共 ${todos.length} 条</p>
<table><thead><tr><th>任务</th><th>状态</th><th>日期</th><th>标签</th><th>完成时间</th></tr></thead><tbody>${rows}</tbody></table>
${publicOrigin ? `<p class="credit">来自 <a href="${escapeHtml(publicOrigin)}">栗舟 ${escapeHtml(publicOrigin)}</a></p>\n` : ''}</body></html>`
}
