/**
 * The todo search's rules without Vue: how many filters are active, the preset date ranges, the
 * request a search sends, how results are grouped, dated and labelled, where choosing one leads,
 * and how the query is highlighted.
 */
import { addDaysToDate, daysInMonth, instantToWallClock } from '@/core/time/timeZone'
import type { TodoSearchQuery } from '../api'
import type { Todo } from '../types'

export const MAX_QUERY_LENGTH = 500

export type Quadrant =
  'urgent-important' | 'important-not-urgent' | 'urgent-not-important' | 'not-urgent-not-important'
export const QUADRANTS: readonly Quadrant[] = [
  'urgent-important',
  'important-not-urgent',
  'urgent-not-important',
  'not-urgent-not-important',
]
const QUADRANT_PAIRS: Record<Quadrant, { isImportant: boolean; priority: number }> = {
  'urgent-important': { isImportant: true, priority: 1 },
  'important-not-urgent': { isImportant: true, priority: 2 },
  'urgent-not-important': { isImportant: false, priority: 1 },
  'not-urgent-not-important': { isImportant: false, priority: 3 },
}

export type DateBasis = 'taskDate' | 'completedAt'
export type DatePreset = 'month' | 'quarter' | 'year' | 'lastYear' | 'all'
export const DATE_PRESETS: readonly DatePreset[] = ['month', 'quarter', 'year', 'lastYear', 'all']
export type SearchStatus = 'pending' | 'in-progress' | 'completed'

export interface SearchFilters {
  statuses: SearchStatus[]
  quadrant: Quadrant | null
  basis: DateBasis
  preset: DatePreset | null
  from: string
  to: string
}

export function emptyFilters(): SearchFilters {
  return { statuses: [], quadrant: null, basis: 'taskDate', preset: null, from: '', to: '' }
}

export function activeFilterCount(f: SearchFilters): number {
  return (
    (f.basis === 'completedAt' || f.statuses.length > 0 ? 1 : 0) +
    (f.quadrant ? 1 : 0) +
    (f.from || f.to ? 1 : 0)
  )
}

export function shouldSearch(query: string, f: SearchFilters): boolean {
  return query.trim() !== '' || activeFilterCount(f) > 0 || f.preset === 'all'
}

export function presetRange(preset: DatePreset, today: string): { from: string; to: string } {
  const [year, month] = today.split('-').map(Number)
  const pad = (n: number) => String(n).padStart(2, '0')
  const monthEnd = (y: number, m: number) => `${y}-${pad(m)}-${pad(daysInMonth(y, m))}`
  switch (preset) {
    case 'month':
      return { from: `${year}-${pad(month)}-01`, to: monthEnd(year, month) }
    case 'quarter': {
      const first = Math.floor((month - 1) / 3) * 3 + 1
      return { from: `${year}-${pad(first)}-01`, to: monthEnd(year, first + 2) }
    }
    case 'year':
      return { from: `${year}-01-01`, to: `${year}-12-31` }
    case 'lastYear':
      return { from: `${year - 1}-01-01`, to: `${year - 1}-12-31` }
    case 'all':
      return { from: '', to: '' }
  }
}

export function buildSearchQuery(
  query: string,
  f: SearchFilters,
  timeZone: string,
  page = 1,
): TodoSearchQuery {
  const request: TodoSearchQuery = {}
  const text = query.trim().slice(0, MAX_QUERY_LENGTH)
  if (text) request.q = text
  if (f.basis === 'completedAt') request.status = 'completed'
  else if (f.statuses.length) request.status = f.statuses.join(',')
  if (f.quadrant) Object.assign(request, QUADRANT_PAIRS[f.quadrant])
  if (f.from) request.dateFrom = f.from
  if (f.to) request.dateTo = f.to
  if (f.basis === 'completedAt') {
    request.dateField = 'completedAt'
    request.page = page
    request.pageSize = 30
    request.timeZone = timeZone
  }
  return request
}

export type GroupKey = 'completed' | 'today' | 'inbox' | 'week' | 'future' | 'history'
export interface ResultGroup {
  key: GroupKey
  icon: string
  todos: Todo[]
  count: number
}
const ICONS: Record<GroupKey, string> = {
  completed: '✅',
  today: '📅',
  inbox: '📥',
  week: '🗓️',
  future: '🔭',
  history: '🕰️',
}

/** The coming Saturday: today + 6 − weekday, Sunday counting as 0. */
export function weekEnd(today: string): string {
  const [y, m, d] = today.split('-').map(Number)
  return addDaysToDate(today, 6 - new Date(Date.UTC(y, m - 1, d)).getUTCDay())
}

export function groupResults(
  todos: readonly Todo[],
  today: string,
  basis: DateBasis,
  total: number,
): ResultGroup[] {
  if (basis === 'completedAt')
    return [{ key: 'completed', icon: ICONS.completed, todos: [...todos], count: total }]
  const end = weekEnd(today)
  const buckets: Record<Exclude<GroupKey, 'completed'>, Todo[]> = {
    today: [],
    inbox: [],
    week: [],
    future: [],
    history: [],
  }
  for (const todo of todos) {
    const day = todo.taskDate
    if (!day) buckets.inbox.push(todo)
    else if (day === today) buckets.today.push(todo)
    else if (day < today) buckets.history.push(todo)
    else if (day <= end) buckets.week.push(todo)
    else buckets.future.push(todo)
  }
  return (['today', 'inbox', 'week', 'future', 'history'] as const)
    .filter((key) => buckets[key].length > 0)
    .map((key) => ({ key, icon: ICONS[key], todos: buckets[key], count: buckets[key].length }))
}

export function resultKey(todo: Todo): string {
  return `${todo.id}:${todo.completionDate ?? todo.taskDate ?? ''}`
}

export function displayTitle(todo: Todo): string {
  return todo.parent?.title ? `${todo.parent.title} / ${todo.title}` : todo.title
}

export type DateText =
  | { kind: 'noCompletion' }
  | { kind: 'completed'; day: string; time: string | null }
  | { kind: 'today' | 'yesterday' | 'tomorrow' }
  | { kind: 'day'; year: number | null; month: number; day: number }
  | null

export function dateText(todo: Todo, today: string, basis: DateBasis, timeZone: string): DateText {
  if (basis === 'completedAt') {
    if (!todo.completionDate) return { kind: 'noCompletion' }
    let time: string | null = null
    if (todo.completedAt) {
      try {
        time = instantToWallClock(todo.completedAt, timeZone).slice(11, 16)
      } catch {
        time = null
      }
    }
    return { kind: 'completed', day: todo.completionDate, time }
  }
  const day = todo.taskDate
  if (!day) return null
  if (day === today) return { kind: 'today' }
  if (day === addDaysToDate(today, -1)) return { kind: 'yesterday' }
  if (day === addDaysToDate(today, 1)) return { kind: 'tomorrow' }
  const [y, m, d] = day.split('-').map(Number)
  return { kind: 'day', year: y === Number(today.slice(0, 4)) ? null : y, month: m, day: d }
}

export function quadrantOf(todo: Todo): { key: Quadrant; colour: string } | null {
  const priority = todo.priority
  if (todo.isImportant) {
    return priority === 1
      ? { key: 'urgent-important', colour: '#ef4444' }
      : { key: 'important-not-urgent', colour: '#3b82f6' }
  }
  if (priority === 1) return { key: 'urgent-not-important', colour: '#eab308' }
  if (typeof priority === 'number' && priority > 1)
    return { key: 'not-urgent-not-important', colour: '#94a3b8' }
  return null
}

export interface SearchTarget {
  path: string
  query: Record<string, string>
}

export function resultTarget(group: GroupKey, todo: Todo): SearchTarget {
  const highlight = String(todo.id)
  switch (group) {
    case 'completed': {
      const day = todo.completionDate ?? todo.taskDate
      return day
        ? { path: '/todo', query: { date: day, highlight } }
        : { path: '/inbox', query: { highlight } }
    }
    case 'inbox':
      return { path: '/inbox', query: { highlight } }
    case 'week':
      return { path: '/week', query: { highlight } }
    case 'history':
      return { path: '/todo-history', query: { highlight } }
    default:
      return { path: '/todo', query: { date: todo.taskDate ?? '', highlight } }
  }
}

/** The text cut into plain and highlighted parts, every case-insensitive occurrence of the query. */
export function highlightParts(text: string, query: string): { text: string; hit: boolean }[] {
  const needle = query.trim().replace(/^[#＃]+\s*/, '')
  if (!needle) return [{ text, hit: false }]
  const pattern = new RegExp(needle.replace(/[.*+?^${}()|[\]\\]/g, '\\$&'), 'gi')
  const parts: { text: string; hit: boolean }[] = []
  let last = 0
  for (const match of text.matchAll(pattern)) {
    const at = match.index ?? 0
    if (at > last) parts.push({ text: text.slice(last, at), hit: false })
    parts.push({ text: match[0], hit: true })
    last = at + match[0].length
  }
  if (last < text.length) parts.push({ text: text.slice(last), hit: false })
  return parts
}
