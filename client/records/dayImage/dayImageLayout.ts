// The day timeline picture: its themes, its texts and the height its records need. Measuring is
// passed in, so the layout is computed the same way for the preview, the download and the tests.
import { instantToWallClock } from '@/core/time/timeZone'
import type { TimeRecord } from '../types'

export const PAGE_WIDTH = 1080
export const MIN_HEIGHT = 1920
export const MARGIN = 86
export const RECORDS_TOP = 260
export const FOOTER_HEIGHT = 240
export const LINE_HEIGHT = 54
export const PREVIEW_WIDTH = 500

export interface DayImageTheme {
  id: string
  background: string | [string, string]
  text: string
  date: string
  lines: string
  footer: string
  time: string
  tags: string
  pattern?: 'dots' | 'neon'
}

export const DAY_IMAGE_THEMES: DayImageTheme[] = [
  {
    id: 'light',
    background: '#ffffff',
    text: '#212529',
    date: '#6c757d',
    lines: '#dee2e6',
    footer: '#adb5bd',
    time: '#868e96',
    tags: '#0d6efd',
  },
  {
    id: 'dark',
    background: '#1a1a2e',
    text: '#e9ecef',
    date: '#adb5bd',
    lines: '#343a40',
    footer: '#6c757d',
    time: '#6c757d',
    tags: '#7dd3fc',
  },
  {
    id: 'warm',
    background: '#fdf8f0',
    text: '#5c4033',
    date: '#8d6e63',
    lines: '#d7c5b5',
    footer: '#a1887f',
    time: '#a1887f',
    tags: '#e67e22',
  },
  {
    id: 'aurora',
    background: ['#4c1d95', '#1e1b4b'],
    text: '#ede9fe',
    date: '#c4b5fd',
    lines: '#4c1d95',
    footer: '#7c3aed',
    time: '#a78bfa',
    tags: '#f0abfc',
  },
  {
    id: 'ocean',
    background: ['#0c4a6e', '#0f172a'],
    text: '#e0f2fe',
    date: '#7dd3fc',
    lines: '#075985',
    footer: '#0ea5e9',
    time: '#38bdf8',
    tags: '#a5f3fc',
  },
  {
    id: 'dotgrid',
    background: '#f7f6f3',
    text: '#1a1a1a',
    date: '#8b7d6b',
    lines: 'rgba(0, 0, 0, 0.12)',
    footer: '#9e8e7a',
    time: '#9e8e7a',
    tags: '#6b5e4f',
    pattern: 'dots',
  },
  {
    id: 'neon',
    background: '#0f0020',
    text: '#ffffff',
    date: '#e0b8ff',
    lines: 'rgba(255, 255, 255, 0.15)',
    footer: '#c77dff',
    time: '#d7b3ff',
    tags: '#ff9de2',
    pattern: 'neon',
  },
]

/** The colour a theme's swatch shows. */
export function swatchColor(theme: DayImageTheme): string {
  if (theme.id === 'neon') return '#5b0099'
  return Array.isArray(theme.background) ? theme.background[0] : theme.background
}

const WEEKDAYS = ['周日', '周一', '周二', '周三', '周四', '周五', '周六']

export function dateHeading(date: string): string {
  const [y, m, d] = date.split('-').map(Number)
  const weekday = new Date(Date.UTC(y, m - 1, d)).getUTCDay()
  return `${y}年${m}月${d}日  ${WEEKDAYS[weekday]}`
}

export function recordMinutes(record: TimeRecord): number {
  return Math.max(0, Math.round((Date.parse(record.end_time) - Date.parse(record.start_time)) / 60_000))
}

/** "1小时30分钟" or "2小时" (for the header's total). */
export function totalText(minutes: number): string {
  const h = Math.floor(minutes / 60)
  const m = minutes % 60
  if (h === 0) return `${m}分钟`
  return m === 0 ? `${h}小时` : `${h}小时${m}分钟`
}

/** "1h30m", "2小时" or "45分钟" (beside each record). */
export function durationText(minutes: number): string {
  const h = Math.floor(minutes / 60)
  const m = minutes % 60
  if (h === 0) return `${m}分钟`
  return m === 0 ? `${h}小时` : `${h}h${m}m`
}

export function summaryLine(records: readonly TimeRecord[]): string {
  if (records.length === 0) return '今日暂无时间记录'
  const total = records.reduce((sum, r) => sum + recordMinutes(r), 0)
  return `${records.length} 条时间记录  ·  ${totalText(total)}`
}

export function rangeLabel(record: TimeRecord, zone: string): string {
  const hhmm = (at: string) => instantToWallClock(at, zone).slice(11, 16)
  return `${hhmm(record.start_time)} - ${hhmm(record.end_time)}`
}

/** Hierarchical paths first, then plain tags that none of them covers. */
export function imageTags(record: TimeRecord): string[] {
  const paths = record.hierarchicalTags.map((h) => h.full).filter(Boolean)
  const covered = new Set(paths.flatMap((p) => [p, p.split('/')[0]]))
  return [...paths, ...record.tags.filter((tag) => !covered.has(tag))]
}

export interface RecordBlockLayout {
  record: TimeRecord
  top: number
  contentLines: string[]
  tags: string[]
  height: number
}

export interface DayImageLayout {
  blocks: RecordBlockLayout[]
  contentBottom: number
  height: number
}

/**
 * Where each record goes. `measureContent` measures text in the 34 px content type. The page is at
 * least 1920 px tall and grows with its records (plus the footer and 80 px).
 */
export function layoutDayImage(
  records: readonly TimeRecord[],
  measureContent: (text: string) => number,
  wrap: (text: string, width: number, measure: (s: string) => number) => string[],
): DayImageLayout {
  const blocks: RecordBlockLayout[] = []
  let y = RECORDS_TOP
  const width = PAGE_WIDTH - MARGIN * 2
  records.forEach((record, index) => {
    const top = y
    const contentLines = wrap(record.content || '无描述', width, measureContent)
    const tags = imageTags(record)
    let h = 24 + 28 + 16 + contentLines.length * LINE_HEIGHT + 4
    if (tags.length) h += 26 + 14
    h += 24
    if (index < records.length - 1) h += 1.5 + 20
    blocks.push({ record, top, contentLines, tags, height: h })
    y += h
  })
  const contentBottom = records.length ? y : 420
  return {
    blocks,
    contentBottom,
    height: Math.max(MIN_HEIGHT, Math.ceil(contentBottom + FOOTER_HEIGHT + 80)),
  }
}

export function fileName(date: string): string {
  return `栗舟时间轴_${date.replaceAll('-', '')}.png`
}
