/** Date labels and relative update times of the review editor. */
import { useI18n } from 'vue-i18n'

export function localDateText(date = new Date()): string {
  const y = date.getFullYear()
  const m = String(date.getMonth() + 1).padStart(2, '0')
  const d = String(date.getDate()).padStart(2, '0')
  return `${y}-${m}-${d}`
}

export function shiftDate(date: string, days: number): string {
  const d = new Date(`${date}T12:00:00`)
  d.setDate(d.getDate() + days)
  return localDateText(d)
}

export function useReviewDates() {
  const { t, locale } = useI18n()

  function dateLabel(date: string): string {
    const today = localDateText()
    if (date === today) return t('dailyReviewEditor.today')
    if (date === shiftDate(today, -1)) return t('dailyReviewEditor.yesterday')
    return new Intl.DateTimeFormat(locale.value, { month: 'long', day: 'numeric', weekday: 'short' }).format(
      new Date(`${date}T12:00:00`),
    )
  }

  function relativeTime(stamp: string | null, date: string, now = Date.now()): string {
    if (!stamp) return date
    if (/^\d{4}-\d{2}-\d{2}$/.test(stamp)) return t('dailyReviewEditor.today')
    const at = Date.parse(stamp)
    if (Number.isNaN(at)) return date
    const minutes = Math.floor((now - at) / 60_000)
    if (minutes < 1) return t('dailyReviewEditor.justNow')
    if (minutes < 60) return t('dailyReviewEditor.minutesAgo', { n: minutes })
    if (minutes < 24 * 60) return t('dailyReviewEditor.hoursAgo', { n: Math.floor(minutes / 60) })
    if (minutes < 7 * 24 * 60) return t('dailyReviewEditor.daysAgo', { n: Math.floor(minutes / 1440) })
    return new Intl.DateTimeFormat(locale.value).format(new Date(at))
  }

  return { dateLabel, relativeTime }
}
