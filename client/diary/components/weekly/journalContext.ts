// The weekly journal's state and texts, shared by the panel and its parts.
import { inject, provide, type InjectionKey } from 'vue'
import { useI18n } from 'vue-i18n'
import type { useWeeklyJournal } from '../../weekly/useWeeklyJournal'
import { addDays, monthDay } from '../../weekly/weeks'

export type WeeklyJournalState = ReturnType<typeof useWeeklyJournal>
type Texts = (key: string, values?: Record<string, unknown>) => string

interface JournalContext {
  w: WeeklyJournalState
  t: ReturnType<typeof useI18n>['t']
  k: Texts
}

const JOURNAL: InjectionKey<JournalContext> = Symbol('weekly journal')

function texts(): Pick<JournalContext, 't' | 'k'> {
  const { t } = useI18n()
  return { t, k: (key, values) => t(`diary.weekly.${key}`, values ?? {}) }
}

export function provideWeeklyJournal(w: WeeklyJournalState): JournalContext {
  const context = { w, ...texts() }
  provide(JOURNAL, context)
  return context
}

export function useJournalContext(): JournalContext {
  const context = inject(JOURNAL)
  if (!context) throw new Error('a weekly journal part outside its panel')
  return context
}

export function dayLabel(date: string, k: Texts): string {
  const { month, day } = monthDay(date)
  return k('monthDay', { month, day })
}

export function rangeTitle(monday: string, k: Texts): string {
  return `${dayLabel(monday, k)} — ${dayLabel(addDays(monday, 6), k)}`
}

export function shortRange(monday: string): string {
  const a = monthDay(monday)
  const b = monthDay(addDays(monday, 6))
  return `${a.month}月${a.day}日–${b.month}月${b.day}日`
}
