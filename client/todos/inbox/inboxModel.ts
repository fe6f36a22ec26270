/**
 * The inbox's pure rules: groups of a parent with its inbox subtasks, the filter tabs and their
 * counts, the shown rows, their order, the manual-order write and the day a schedule button gives.
 */
import { addDaysToDate } from '@/core/time/timeZone'
import { localWallClockToStored } from '../plannedTimes'
import { priorityRank } from '../quadrant'
import type { TodoSortMode } from '../sortMode'
import { pinnedFirst } from '../todoPin'
import type { SortOrderItem, Todo, TodoChanges } from '../types'

export const INBOX_DISPLAY_KEY = 'inbox_display_mode'
export const INBOX_SORT_KEY = 'inbox_sort_mode'
export const COMPLETED_FILTER = '__completed__'
export const UNTAGGED_FILTER = '默认'
export const ALL_FILTER = 'all'

export type InboxDisplayMode = 'list' | 'sticky'
export const INBOX_SORT_MODES: readonly TodoSortMode[] = [
  'manual',
  'priority',
  'createdDesc',
  'createdAsc',
  'updatedDesc',
]

function read(key: string): string | null {
  try {
    return localStorage.getItem(key)
  } catch {
    return null
  }
}
function write(key: string, value: string): void {
  try {
    localStorage.setItem(key, value)
  } catch {
    // The choice then lasts for this page only.
  }
}

export function readInboxDisplayMode(): InboxDisplayMode {
  return read(INBOX_DISPLAY_KEY) === 'sticky' ? 'sticky' : 'list'
}
export function writeInboxDisplayMode(mode: InboxDisplayMode): void {
  write(INBOX_DISPLAY_KEY, mode)
}
export function readInboxSortMode(): TodoSortMode {
  const stored = read(INBOX_SORT_KEY)
  return stored && (INBOX_SORT_MODES as readonly string[]).includes(stored)
    ? (stored as TodoSortMode)
    : 'manual'
}
export function writeInboxSortMode(mode: TodoSortMode): void {
  write(INBOX_SORT_KEY, mode)
}

const isDone = (todo: Todo) => todo.status === 'completed'

/** A todo's inbox tag: its `tag`, else its first `tags` entry; empty when it has none. */
export function inboxTag(todo: Pick<Todo, 'tag' | 'tags'>): string {
  const tag = (todo.tag ?? '').trim()
  if (tag) return tag
  const first = Array.isArray(todo.tags)
    ? todo.tags.find((entry) => typeof entry === 'string' && entry.trim())
    : ''
  return (first ?? '').trim()
}

export function firstLevel(tag: string): string {
  return tag.split('/')[0].trim()
}

/** Open inbox todos in groups: each open top-level todo with its open inbox subtasks; orphans alone. */
export function openGroups(todos: readonly Todo[]): Todo[][] {
  const open = todos.filter((todo) => !isDone(todo))
  const openIds = new Set(open.map((todo) => todo.id))
  const groups = new Map<number, Todo[]>()
  for (const todo of open) {
    const root =
      todo.parentId != null && todo.parentId !== todo.id && openIds.has(todo.parentId)
        ? todo.parentId
        : todo.id
    const group = groups.get(root) ?? []
    if (root === todo.id) group.unshift(todo)
    else group.push(todo)
    groups.set(root, group)
  }
  return [...groups.values()]
}

export interface InboxTab {
  key: string
  count: number
}

const groupHasTag = (group: readonly Todo[], level: string) =>
  group.some((todo) => {
    const tag = inboxTag(todo)
    return tag === level || tag.startsWith(`${level}/`)
  })
const groupUntagged = (group: readonly Todo[]) => group.every((todo) => !inboxTag(todo))

/** "全部", the first-level tags in order of appearance, "默认" and "已完成", each with its count. */
export function inboxTabs(todos: readonly Todo[]): InboxTab[] {
  const groups = openGroups(todos)
  const levels: string[] = []
  for (const group of groups)
    for (const todo of group) {
      const tag = inboxTag(todo)
      if (tag && !levels.includes(firstLevel(tag))) levels.push(firstLevel(tag))
    }
  const tabs: InboxTab[] = [{ key: ALL_FILTER, count: groups.length }]
  for (const level of levels)
    tabs.push({ key: level, count: groups.filter((group) => groupHasTag(group, level)).length })
  const untagged = groups.filter(groupUntagged).length
  if (untagged) tabs.push({ key: UNTAGGED_FILTER, count: untagged })
  const done = todos.filter(isDone).length
  if (done) tabs.push({ key: COMPLETED_FILTER, count: done })
  return tabs
}

export interface InboxSummary {
  groups: number
  tagged: number
  untagged: number
  completed: number
}

export function inboxSummary(todos: readonly Todo[]): InboxSummary {
  const groups = openGroups(todos)
  const untagged = groups.filter(groupUntagged).length
  return {
    groups: groups.length,
    tagged: groups.length - untagged,
    untagged,
    completed: todos.filter(isDone).length,
  }
}

/** The rows a filter and a search show, in input order. */
export function shownRows(todos: readonly Todo[], filter: string, search: string): Todo[] {
  let rows: Todo[]
  if (filter === COMPLETED_FILTER) rows = todos.filter(isDone)
  else {
    const openTop = new Set(
      todos.filter((todo) => !isDone(todo) && todo.parentId == null).map((todo) => todo.id),
    )
    const groups = openGroups(todos)
    const chosen =
      filter === ALL_FILTER
        ? groups
        : filter === UNTAGGED_FILTER
          ? groups.filter(groupUntagged)
          : groups.filter((group) => groupHasTag(group, filter))
    const ids = new Set(chosen.flat().map((todo) => todo.id))
    const chosenTop = new Set(chosen.map((group) => group[0].id))
    rows = todos.filter(
      (todo) =>
        ids.has(todo.id) ||
        (isDone(todo) && todo.parentId != null && openTop.has(todo.parentId) && chosenTop.has(todo.parentId)),
    )
  }
  const needle = search.trim().toLowerCase()
  if (!needle) return rows
  return rows.filter((todo) =>
    [todo.title, todo.description ?? '', inboxTag(todo)].some((text) => text.toLowerCase().includes(needle)),
  )
}

function timeOf(value: string | undefined): number | null {
  if (!value) return null
  const ms = Date.parse(value)
  return Number.isNaN(ms) ? null : ms
}

/** Ascending by `a` and `b`; a missing time compares as equal. */
function byTime(a: string | undefined, b: string | undefined): number {
  const x = timeOf(a)
  const y = timeOf(b)
  return x === null || y === null ? 0 : x - y
}

export function inboxCompare(mode: TodoSortMode): (a: Todo, b: Todo) => number {
  switch (mode) {
    case 'priority':
      return (a, b) => priorityRank(a) - priorityRank(b) || byTime(a.createdAt, b.createdAt)
    case 'createdDesc':
      return (a, b) => byTime(b.createdAt, a.createdAt)
    case 'createdAsc':
      return (a, b) => byTime(a.createdAt, b.createdAt)
    case 'updatedDesc':
      return (a, b) => byTime(b.updatedAt ?? b.createdAt, a.updatedAt ?? a.createdAt)
    default:
      return (a, b) => (a.sortOrder ?? 0) - (b.sortOrder ?? 0) || byTime(a.createdAt, b.createdAt)
  }
}

export interface InboxNode {
  todo: Todo
  children: Todo[]
}

/** Shown rows as a tree of two levels, each level pinned first and then by the sort mode. */
export function orderedTree(rows: readonly Todo[], mode: TodoSortMode): InboxNode[] {
  const ids = new Set(rows.map((todo) => todo.id))
  const nested = (todo: Todo) => todo.parentId != null && todo.parentId !== todo.id && ids.has(todo.parentId)
  const compare = inboxCompare(mode)
  const top = pinnedFirst(
    rows.filter((todo) => !nested(todo)),
    compare,
  )
  return top.map((todo) => ({
    todo,
    children: pinnedFirst(
      rows.filter((row) => nested(row) && row.parentId === todo.id),
      compare,
    ),
  }))
}

/** The order written after moving the top-level row at `from` to `to`. */
export function reorderItems(ids: readonly number[], from: number, to: number): SortOrderItem[] {
  const next = [...ids]
  const [moved] = next.splice(from, 1)
  if (moved === undefined) return []
  next.splice(Math.max(0, Math.min(to, next.length)), 0, moved)
  return next.map((id, sortOrder) => ({ id, sortOrder, isPinned: false }))
}

export type AssignKind = 'today' | 'tomorrow' | 'week' | { day: string }

/** The Sunday ending the Monday-first week of `day`. */
export function weekSunday(day: string): string {
  const [year, month, date] = day.split('-').map(Number)
  const weekday = new Date(Date.UTC(year, month - 1, date)).getUTCDay() // 0 = Sunday
  return addDaysToDate(day, weekday === 0 ? 0 : 7 - weekday)
}

/** The update a schedule button sends: the day and the planned span 07:00–21:00 (to Sunday for "week"). */
export function assignmentChanges(kind: AssignKind, today: string, zone: string): TodoChanges {
  const day =
    kind === 'today' || kind === 'week' ? today : kind === 'tomorrow' ? addDaysToDate(today, 1) : kind.day
  const endDay = kind === 'week' ? weekSunday(today) : day
  return {
    taskDate: day,
    plannedStartTime: localWallClockToStored(`${day}T07:00`, zone),
    plannedEndTime: localWallClockToStored(`${endDay}T21:00`, zone),
  }
}

/**
 * After a subtask left the inbox: its parent, when the parent is still an open inbox todo and
 * none of its subtasks stays in the inbox.
 */
export function parentLeftAlone(subtask: Todo, inboxAfter: readonly Todo[]): Todo | null {
  if (subtask.parentId == null) return null
  const parent = inboxAfter.find((todo) => todo.id === subtask.parentId && !isDone(todo) && !todo.taskDate)
  if (!parent) return null
  const remaining = inboxAfter.some(
    (todo) => todo.parentId === parent.id && todo.id !== subtask.id && !todo.taskDate,
  )
  return remaining ? null : parent
}

/** The tags after adding `tag` to a todo; null when that would pass the limit of 10. */
export function tagsWith(todo: Pick<Todo, 'tags' | 'tag'>, tag: string): string[] | null {
  const current = (Array.isArray(todo.tags) ? todo.tags : []).filter((entry) => entry && entry.trim())
  if (!current.length && todo.tag?.trim()) current.push(todo.tag.trim())
  if (current.includes(tag)) return current
  if (current.length >= 10) return null
  return [...current, tag]
}
