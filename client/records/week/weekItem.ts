// A block of the week view, a record's or a todo's plan, and the wall clocks it lands on.
import { addDaysToDate } from '@/core/time/timeZone'
import type { Segment } from '../canvas/dayLayout'
import type { RecordTodo } from '../links'
import type { TimeRecord } from '../types'

export interface WeekItem extends Segment {
  key: string
  kind: 'record' | 'todo'
  date: string
  label: string
  color: string
  continues: boolean
  record?: TimeRecord
  todo?: RecordTodo
  match?: 'match' | 'partial' | 'miss'
}

/** "YYYY-MM-DDTHH:mm" of a minute of a day; 24:00 and later fall on the next day. */
export function wallClock(date: string, minute: number): string {
  const day = minute >= 1440 ? addDaysToDate(date, 1) : date
  const m = minute % 1440
  return `${day}T${String(Math.floor(m / 60)).padStart(2, '0')}:${String(m % 60).padStart(2, '0')}`
}
