/** Catalogue texts of the shared todo rules, in the current language. */
import { t } from '@/core/i18n'
import type { Quadrant } from './quadrant'
import { repetitionOf } from './series'
import type { NoteColor, Todo, TodoStatus } from './types'

const STATUS_KEYS: Record<TodoStatus, string> = {
  pending: 'todo.status.pending',
  'in-progress': 'todo.status.inProgress',
  completed: 'todo.status.completed',
  cancelled: 'todo.status.cancelled',
}

export function statusLabel(status: TodoStatus | undefined): string {
  return t(STATUS_KEYS[status ?? 'pending'] ?? STATUS_KEYS.pending)
}

/** Where a quadrant is named: the board, editor and search word one quadrant differently. */
export type QuadrantContext = 'panel' | 'board' | 'search'

export function quadrantLabel(quadrant: Quadrant | null, context: QuadrantContext = 'panel'): string {
  switch (quadrant) {
    case 'urgent-important':
      return t('todo.quadrant.urgentImportant')
    case 'important-not-urgent':
      return t('todo.quadrant.importantNotUrgent')
    case 'urgent-not-important':
      return t(
        context === 'panel' ? 'todo.quadrant.urgentNotImportant' : 'todo.quadrant.urgentNotImportantBoard',
      )
    case 'not-urgent-not-important':
      return t(
        context === 'search'
          ? 'todo.quadrant.notUrgentNotImportantSearch'
          : 'todo.quadrant.notUrgentNotImportant',
      )
    default:
      return t('todo.quadrant.none')
  }
}

export function noteColorLabel(color: NoteColor): string {
  return t(`todo.noteColor.${color}`)
}

const WEEKDAY_KEYS = ['mon', 'tue', 'wed', 'thu', 'fri', 'sat', 'sun']

/** The repetition badge text of an active series; empty for anything else. */
export function repetitionText(todo: Todo): string {
  const repetition = repetitionOf(todo)
  if (!repetition) return ''
  if (repetition.kind !== 'weekly') return t(`todo.repeat.${repetition.kind}`)
  const days = repetition.days
    .map((day) => t(`todo.weekday.${WEEKDAY_KEYS[day - 1]}`))
    .join(t('todo.repeat.separator'))
  return t('todo.repeat.weekly', { days })
}
