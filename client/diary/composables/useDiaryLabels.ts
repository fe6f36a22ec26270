/** Labels of calendar days on the diary page, read from the date text itself. */
import { useI18n } from 'vue-i18n'
import { dateParts, updateTimeOf } from '../archive/archiveEntries'
import { localDateText } from './useReviewDates'

export function useDiaryLabels() {
  const { t } = useI18n()

  /** Monday = 0: "周一" … "周日". */
  const weekdayName = (weekday: number) => t(`diary.weekdays.${weekday}`)
  const weekdayShort = (weekday: number) => t(`diary.weekdayShort.${weekday}`)

  function longDate(date: string): string {
    const { year, month, day } = dateParts(date)
    return t('diary.longDate', { y: year, m: month, d: day })
  }

  function longDateWithWeekday(date: string): string {
    return `${longDate(date)} · ${weekdayName(dateParts(date).weekday)}`
  }

  /** "今天" for today, else the long date with its weekday (delete questions). */
  function dayForQuestion(date: string): string {
    return date === localDateText() ? t('diary.today') : longDateWithWeekday(date)
  }

  function updateText(stamp: string | null | undefined): string {
    const when = updateTimeOf(stamp, localDateText())
    switch (when.kind) {
      case 'unknown':
        return t('diary.update.unknown')
      case 'invalid':
        return t('diary.update.invalid')
      case 'today':
        return when.time ? `${t('diary.today')} ${when.time}` : t('diary.today')
      case 'weekday':
        return when.time ? `${weekdayName(when.weekday)} ${when.time}` : weekdayName(when.weekday)
      case 'date':
        return when.date
    }
  }

  return { weekdayName, weekdayShort, longDate, longDateWithWeekday, dayForQuestion, updateText }
}
