/**
 * Everything a today-tab row shows beyond its title (time, schedule slots, tags, repetition,
 * priority tone), worked out once per todo and read by every display mode.
 */
import { computed, type ComputedRef } from 'vue'
import { useI18n } from 'vue-i18n'
import { useAuthStore } from '@/core/auth/store'
import { repetitionText } from '../labels'
import { storedToLocalWallClock } from '../plannedTimes'
import { todoTagColor, todoTagList } from '../presentation'
import { quadrantOf } from '../quadrant'
import { isActiveSeries, isSeriesRelated } from '../series'
import { slotLabelsOf, type SlotLabel, type SlotLabels } from '../schedule/scheduleModel'
import type { Todo, TodoScheduleBlock } from '../types'
import type { TodayWorkspace } from './useTodayWorkspace'

export interface RowTag {
  label: string
  first: string
  rest: string
  color: string
  /** The chip's inline style, one string shared by every chip of the tag. */
  style: string
}
export interface RowInfo {
  time: string
  slots: SlotLabel[]
  tags: RowTag[]
  repeat: string
  /** The repeat capsule's hover title. */
  repeatTitle: string
  tone: string
}

const NO_INFO: RowInfo = { time: '', slots: [], tags: [], repeat: '', repeatTitle: '', tone: '' }
const NO_BLOCKS: TodoScheduleBlock[] = []
const NO_SLOT_LABELS: SlotLabels = { labels: [], needsReschedule: false }
const NO_SLOTS: SlotLabel[] = []

export function hhmm(value: string): string {
  return value.slice(11, 16)
}
function plannedLabel(todo: Todo, zone: string): string {
  const start = storedToLocalWallClock(todo.plannedStartTime, zone)
  const end = storedToLocalWallClock(todo.plannedEndTime, zone)
  if (start && end && start.slice(0, 10) === end.slice(0, 10)) return `${hhmm(start)} – ${hhmm(end)}`
  if (end) return `${end.slice(5, 10)} ${hhmm(end)}`
  return ''
}
function priorityTone(todo: Todo): string {
  const quadrant = quadrantOf(todo)
  if (!quadrant) return ''
  return quadrant === 'urgent-important' ? 'clay' : quadrant === 'important-not-urgent' ? 'brand' : 'gold'
}
function isOpen(todo: Todo): boolean {
  return todo.status == null || todo.status === 'pending' || todo.status === 'in-progress'
}

/** A todo's title, or the untitled text for a blank one. */
export function useTitleOf(): (todo: Todo) => string {
  const { t } = useI18n()
  return (todo) => (todo.title?.trim() ? todo.title : t('todo.untitled'))
}

export function useRowInfo(
  ws: TodayWorkspace,
  day: () => string,
): { rowInfo: ComputedRef<Map<number, RowInfo>>; info: (todo: Todo) => RowInfo } {
  const { t } = useI18n()
  const auth = useAuthStore()
  const blocksByTodo = computed(() => {
    const map = new Map<number, TodoScheduleBlock[]>()
    for (const block of ws.blocks.value) {
      const list = map.get(block.todoId)
      if (list) list.push(block)
      else map.set(block.todoId, [block])
    }
    return map
  })
  // Texts that many rows share (completion times, repetitions, tags) are looked up once per list.
  const rowInfo = computed(() => {
    const zone = ws.zone.value
    const today = ws.today.value
    const shownDay = day()
    const colors = auth.tagColors
    const rescheduleText = t('todoView.needsReschedule')
    const map = new Map<number, RowInfo>()
    const tagCache = new Map<string, RowTag>()
    const completedCache = new Map<string, string>()
    const repeatCache = new Map<string, [string, string]>()
    // Subtasks shown under a parent of the day get the same line, whatever day they are on.
    const rows = [...ws.dayList.value]
    for (const todo of ws.dayList.value) for (const child of todo.children ?? []) rows.push(child)
    for (const todo of rows) {
      if (map.has(todo.id)) continue
      const own = blocksByTodo.value.get(todo.id) ?? NO_BLOCKS
      // Without blocks the labels go unused; only the need to reschedule can still come of the span.
      const mayReschedule = shownDay >= today && isOpen(todo) && !isSeriesRelated(todo)
      const { labels, needsReschedule } =
        own.length || mayReschedule ? slotLabelsOf(todo, own, shownDay, today, zone) : NO_SLOT_LABELS
      let completed = ''
      if (todo.status === 'completed' && todo.completedAt) {
        const at = hhmm(storedToLocalWallClock(todo.completedAt, zone))
        completed = completedCache.get(at) ?? ''
        if (!completed) {
          completed = t('todoView.completedTime', { time: at })
          completedCache.set(at, completed)
        }
      }
      const withBlocks = own.length > 0 && !isSeriesRelated(todo)
      let time = completed || (needsReschedule ? rescheduleText : plannedLabel(todo, zone))
      if (withBlocks && !completed && !needsReschedule) time = ''
      const tags = todoTagList(todo).map((label) => {
        let tag = tagCache.get(label)
        if (!tag) {
          const levels = label
            .split('/')
            .map((level) => level.trim())
            .filter(Boolean)
          const color = todoTagColor(label, colors)
          tag = {
            label,
            first: levels[0] ?? label,
            rest: levels.slice(1).join(' / '),
            color,
            style: `--chip-color: ${color}`,
          }
          tagCache.set(label, tag)
        }
        return tag
      })
      let repeat = ''
      let repeatTitle = ''
      if (isActiveSeries(todo)) {
        const key = `${todo.repeatType ?? ''}|${todo.repeatDays?.join() ?? ''}`
        let texts = repeatCache.get(key)
        if (!texts) {
          const text = repetitionText(todo)
          texts = [text, text ? t('todo.repeat.badgeTitle', { label: text }) : '']
          repeatCache.set(key, texts)
        }
        ;[repeat, repeatTitle] = texts
      }
      map.set(todo.id, {
        time,
        slots: withBlocks ? labels : NO_SLOTS,
        tags,
        repeat,
        repeatTitle,
        tone: priorityTone(todo),
      })
    }
    return map
  })
  return { rowInfo, info: (todo) => rowInfo.value.get(todo.id) ?? NO_INFO }
}
