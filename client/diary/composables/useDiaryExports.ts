/**
 * The diary's exports: one entry, the picked entries, or a whole period, as imprints (the review
 * notes of the days with their themes and levels, no records). Entries that came from summaries
 * are read in full first, ten at a time.
 */
import { useI18n } from 'vue-i18n'
import { useAuthStore } from '@/core/auth/store'
import { resolveAccountTimeZone } from '@/core/time/timeZone'
import { toast } from '@/core/toast'
import { buildExportInput, rangeText } from '@/exports/input'
import type { ExportFormat, ExportInput } from '@/exports/types'
import { useExportRunner } from '@/exports/useExportRunner'
import type { ArchiveEntry } from '../archive/archiveEntries'
import { useDayThemeStore } from '../dayThemeStore'
import { reviewForExport } from '../exportInput'
import { useDailyReviewsStore } from '../store'
import { localDateText, shiftDate } from './useReviewDates'

export type EntryFormat = 'pdf' | 'docx' | 'md'
export type BatchFormat = 'markdown' | 'word' | 'pdf'
export type DiaryPeriod = 'week' | 'month' | 'year' | 'all'

const ENTRY_FORMATS: Record<EntryFormat, { format: ExportFormat; name: string }> = {
  pdf: { format: 'pdf', name: 'PDF' },
  docx: { format: 'word', name: 'Word' },
  md: { format: 'markdown', name: 'Markdown' },
}
const BATCH_NAMES: Record<BatchFormat, string> = { markdown: 'Markdown', word: 'Word', pdf: 'PDF' }
// File names stay in the documents' language, whatever the page's.
const PERIOD_FILE_NAMES: Record<DiaryPeriod, string> = {
  week: '本周',
  month: '本月',
  year: '本年',
  all: '全部',
}

/** The first day of the period that holds `today` ("YYYY-MM-DD"); null for all days. */
export function periodStart(period: DiaryPeriod, today: string): string | null {
  if (period === 'all') return null
  if (period === 'year') return `${today.slice(0, 4)}-01-01`
  if (period === 'month') return `${today.slice(0, 7)}-01`
  const weekday = new Date(`${today}T12:00:00Z`).getUTCDay()
  return shiftDate(today, -((weekday + 6) % 7))
}

export function periodEnd(period: DiaryPeriod, today: string): string | null {
  if (period === 'all') return null
  if (period === 'year') return `${today.slice(0, 4)}-12-31`
  if (period === 'month') {
    const [y, m] = today.split('-').map(Number)
    return `${today.slice(0, 7)}-${String(new Date(Date.UTC(y, m, 0)).getUTCDate()).padStart(2, '0')}`
  }
  return shiftDate(periodStart('week', today)!, 6)
}

export function useDiaryExports(options: { entries: () => readonly ArchiveEntry[] }) {
  const { t } = useI18n()
  const runner = useExportRunner()
  const reviews = useDailyReviewsStore()
  const themes = useDayThemeStore()
  const auth = useAuthStore()

  const zone = () => resolveAccountTimeZone(auth.user)

  /** The entries with their full content, read ten at a time where only a summary is held. */
  async function complete(entries: readonly ArchiveEntry[], signal: AbortSignal): Promise<ArchiveEntry[]> {
    const out: ArchiveEntry[] = []
    for (let i = 0; i < entries.length; i += 10) {
      if (signal.aborted) break
      const slice = entries.slice(i, i + 10)
      const read = await Promise.all(
        slice.map(async (entry) => {
          if (entry.content) return entry
          const full = await reviews.loadReview(entry.date)
          if (!full) throw new Error(`review ${entry.date} could not be read`)
          return { ...entry, content: full.content ?? '', wordCount: full.wordCount ?? entry.wordCount }
        }),
      )
      out.push(...read)
    }
    return out
  }

  function inputOf(entries: readonly ArchiveEntry[], dateRange: string): ExportInput {
    const themeMap: ExportInput['themes'] = {}
    for (const entry of entries) {
      const theme = themes.getThemeByDate(entry.date)
      if (theme) themeMap[entry.date] = { theme, level: themes.getThemeLevelByDate(entry.date) ?? 0 }
    }
    return buildExportInput({
      reviews: entries.map((e) => reviewForExport({ ...e, plainContent: e.plainContent })),
      themes: themeMap,
      dateRange,
      zone: zone(),
      documentKind: 'imprint',
    })
  }

  function rangeOf(entries: readonly ArchiveEntry[]): string {
    const dates = entries.map((e) => e.date).sort()
    return dates.length ? rangeText(dates[0], dates[dates.length - 1]) : ''
  }

  async function exportEntry(entry: ArchiveEntry, kind: EntryFormat): Promise<void> {
    const { format, name } = ENTRY_FORMATS[kind]
    const outcome = await runner.run({
      format,
      fileName: `印记_${entry.date}.${kind}`,
      input: async (signal) => inputOf(await complete([entry], signal), entry.date),
      activity: { feature: 'imprint', scope: 'single', itemCount: 1 },
    })
    if (outcome.status === 'saved') toast.success(t('diary.export.saved', { format: name }))
    else if (outcome.status === 'failed') toast.error(t('diary.export.failed'))
  }

  async function exportMany(
    entries: readonly ArchiveEntry[],
    format: BatchFormat,
    /** The file's name; a ZIP without one takes the exporter's (period and day of the export). */
    names: { pdf: string; zip?: string },
    label: string,
    scope: string,
  ): Promise<boolean> {
    const outcome = await runner.run({
      format: format === 'pdf' ? 'pdf' : 'zip',
      zipFormat: format === 'pdf' ? undefined : format,
      fileName: format === 'pdf' ? names.pdf : names.zip,
      input: async (signal) => {
        const full = await complete(entries, signal)
        return inputOf(full, rangeOf(full))
      },
      activity: { feature: 'imprint', format, scope, itemCount: entries.length },
    })
    if (outcome.status === 'saved') {
      if (format === 'pdf') toast.success(t('diary.export.saved', { format: BATCH_NAMES.pdf }))
      else toast.success(t('diary.export.batchSaved', { period: label }))
      return true
    }
    if (outcome.status === 'failed') toast.error(t('diary.export.failed'))
    return false
  }

  /** The picked entries of the filtered list. */
  function exportPicked(entries: readonly ArchiveEntry[], format: BatchFormat): Promise<boolean> {
    return exportMany(
      entries,
      format,
      { pdf: '批量印记导出.pdf' },
      t('diary.export.pickedCount', { count: entries.length }),
      'selected',
    )
  }

  async function exportPeriod(period: DiaryPeriod, format: BatchFormat): Promise<void> {
    const today = localDateText()
    const from = periodStart(period, today)
    const to = periodEnd(period, today)
    const entries = options
      .entries()
      .filter((e) => (!from || e.date >= from) && (!to || e.date <= to))
      .filter((e) => e.content || e.plainContent || e.wordCount)
    if (!entries.length) {
      toast.warning(t('diary.export.nothing'))
      return
    }
    const name = t(`diary.export.periods.${period}`)
    await exportMany(
      entries,
      format,
      { pdf: `印记_${PERIOD_FILE_NAMES[period]}.pdf`, zip: `印记_${PERIOD_FILE_NAMES[period]}.zip` },
      t('diary.export.periodCount', { period: name, count: entries.length }),
      period,
    )
  }

  return { runner, exportEntry, exportPicked, exportPeriod }
}
