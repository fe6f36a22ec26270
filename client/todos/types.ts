/** A todo and its companions as the service returns them; absent fields read as their empty value. */

export type TodoStatus = 'pending' | 'in-progress' | 'completed' | 'cancelled'

export const TODO_STATUSES: readonly TodoStatus[] = ['pending', 'in-progress', 'completed', 'cancelled']

/** null and "weekly" both mean a series by weekdays. */
export type RepeatType = 'weekly' | 'monthly' | 'quarterly' | null

export const NOTE_COLORS = ['yellow', 'green', 'red', 'blue', 'white', 'purple', 'orange', 'pink'] as const
export type NoteColor = (typeof NOTE_COLORS)[number]

export interface Todo {
  id: number
  title: string
  status: TodoStatus
  description?: string
  progress?: number
  priority?: number
  isImportant?: boolean
  /** "YYYY-MM-DD"; null = inbox. */
  taskDate?: string | null
  plannedStartTime?: string | null
  plannedEndTime?: string | null
  scheduledTime?: string | null
  estimatedTime?: number
  actualTime?: number
  completedAt?: string | null
  createdAt?: string
  updatedAt?: string
  tags?: string[]
  tag?: string
  parentId?: number | null
  level?: number
  parent?: { title?: string } | null
  children?: Todo[]
  sortOrder?: number
  isPinned?: boolean
  isRecurring?: boolean
  repeatType?: RepeatType
  /** 1 = Monday … 7 = Sunday; empty = every day. */
  repeatDays?: number[] | null
  repeatEndDate?: string | null
  completedDates?: string[]
  lastCompletedDate?: string
  viewDate?: string
  _isRecurringInstance?: boolean
  _isHistoricalRecurringInstance?: boolean
  _wasRecurring?: boolean
  completionDate?: string
  noteColor?: NoteColor
  categoryId?: number | null
  /** 0 = Monday of the planned week. */
  weekDays?: number[]
  color?: string
}

/** A todo being created: everything but the id, the title required. */
export type TodoDraft = Partial<Omit<Todo, 'id'>> & { title: string }

/** Fields of an update; null clears a date, time, category or list. */
export type TodoChanges = Partial<Omit<Todo, 'id'>>

export interface TodoScheduleBlock {
  id: number
  todoId: number
  /** Instants. */
  startTime: string
  endTime: string
}

/** Block endpoints address a todo's own planned span with this id. */
export const PRIMARY_BLOCK_ID = 'primary'
export type ScheduleBlockId = number | typeof PRIMARY_BLOCK_ID

export interface ScheduleBlockInput {
  /** Day of the start. */
  taskDate: string
  startTime: string
  endTime: string
}

export interface InboxCategory {
  id: number
  name: string
}

/** One entry of a manual-order batch. */
export interface SortOrderItem {
  id: number
  sortOrder: number
  isPinned: false
}
