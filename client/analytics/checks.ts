/**
 * Figures the page computes from the period's own records: the record check
 * ("逐项体检"), and the time spent on focus tasks from the records that the
 * service picks out as possible focus sessions.
 */
import type { TimeRecord } from '@/records/types'
import { instantToWallClock } from '@/core/time/timeZone'
import { daysBetween } from './periods'
import type { FocusRecord, RecordCheckStats } from './types'

export interface RecordCheckDetail {
  stats: RecordCheckStats
  emptyDates: string[]
  underDays: { date: string; hours: number }[]
  untagged: { date: string; start: string; content: string }[]
  noDiaryDates: string[]
}

function positiveMinutes(r: TimeRecord): number {
  const span = Date.parse(r.end_time) - Date.parse(r.start_time)
  return Number.isFinite(span) && span > 0 ? span / 60000 : 0
}

export function recordCheck(
  records: TimeRecord[],
  start: string,
  end: string,
  zone: string,
  diaryDates: Set<string>,
  periodLabel: string,
): RecordCheckDetail {
  const totalDays = Math.max(1, daysBetween(start, end))
  const byDay = new Map<string, number>()
  const untagged: RecordCheckDetail['untagged'] = []
  let minutes = 0
  for (const r of records) {
    const wall = instantToWallClock(r.start_time, zone)
    const date = wall.slice(0, 10)
    const m = positiveMinutes(r)
    minutes += m
    byDay.set(date, (byDay.get(date) ?? 0) + m)
    if (!r.tags?.length && untagged.length < 30)
      untagged.push({ date, start: wall.slice(11, 16), content: r.content || '（无内容）' })
  }
  const emptyDates: string[] = []
  for (let i = 0; i < totalDays; i++) {
    const d = new Date(Date.parse(`${start}T00:00:00Z`) + i * 86_400_000).toISOString().slice(0, 10)
    if (!byDay.has(d)) emptyDates.push(d)
  }
  const underDays = [...byDay]
    .filter(([, m]) => m < 480)
    .map(([date, m]) => ({ date, hours: Math.round((m / 60) * 10) / 10 }))
    .sort((a, b) => a.date.localeCompare(b.date))
  const noDiaryDates = [...byDay.keys()].filter((d) => !diaryDates.has(d)).sort()
  const daysWithRecords = byDay.size
  return {
    stats: {
      periodLabel,
      totalDays,
      daysWithRecords,
      emptyDays: totalDays - daysWithRecords,
      daysUnder8Hours: underDays.length,
      recordsWithoutTags: records.filter((r) => !r.tags?.length).length,
      daysWithoutDiary: noDiaryDates.length,
      totalRecords: records.length,
      avgDailyHours: daysWithRecords ? minutes / 60 / daysWithRecords : 0,
    },
    emptyDates,
    underDays,
    untagged,
    noDiaryDates,
  }
}

export interface FocusTask {
  key: string
  title: string
  occurrences: number
  sessions: number
  minutes: number
  average: number
}

const FOCUS_CONTENT = /^(?:待办|专注)\s*[:：]\s*(.+)$/s

/** The focus tasks of the period's candidate records (from the service, with their todos' titles). */
export function focusTasks(records: FocusRecord[], zone: string, standaloneTitle: string) {
  const tasks = new Map<string, { title: string; occurrences: Set<string>; sessions: number; ms: number }>()
  for (const r of records) {
    const content = (r.content ?? '').trim()
    const match = FOCUS_CONTENT.exec(content)
    const counts = r.importSource === 'focus_timer' || (!r.importSource && r.todoId && match)
    if (!counts) continue
    const span = Date.parse(r.endTime) - Date.parse(r.startTime)
    if (!Number.isFinite(span) || span <= 0) continue
    const contentTitle = match?.[1]?.replace(/\s+/g, ' ').trim() ?? ''
    const todoTitle = r.todoId ? (r.todoTitle ?? '').replace(/\s+/g, ' ').trim() : ''
    const title = contentTitle || todoTitle
    const key = title ? `task:${title.toLowerCase()}` : 'standalone'
    const date = instantToWallClock(r.startTime, zone).slice(0, 10)
    const occurrence = r.todoId
      ? `${date}:todo:${r.todoId}`
      : !title
        ? `${date}:session:${r.id}`
        : `${date}:title:${key}`
    let task = tasks.get(key)
    if (!task) {
      task = { title: title || standaloneTitle, occurrences: new Set(), sessions: 0, ms: 0 }
      tasks.set(key, task)
    }
    task.occurrences.add(occurrence)
    task.sessions += 1
    task.ms += span
  }
  const list: FocusTask[] = [...tasks].map(([key, t]) => ({
    key,
    title: t.title,
    occurrences: t.occurrences.size,
    sessions: t.sessions,
    minutes: Math.round(t.ms / 60000),
    average: Math.round(t.ms / t.occurrences.size / 60000),
  }))
  list.sort((a, b) => b.minutes - a.minutes || a.title.localeCompare(b.title))
  const totalMs = [...tasks.values()].reduce((s, t) => s + t.ms, 0)
  const occurrences = list.reduce((s, t) => s + t.occurrences, 0)
  return {
    tasks: list,
    minutes: Math.round(totalMs / 60000),
    occurrences,
    sessions: list.reduce((s, t) => s + t.sessions, 0),
    average: occurrences ? Math.round(totalMs / occurrences / 60000) : 0,
  }
}
