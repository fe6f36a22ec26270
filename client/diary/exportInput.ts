/** The diary's reviews and day themes in the exporter's shapes. */
import type { ExportReview, ExportTheme } from '@/exports/types'
import type { DailyReview, DayThemeInfo } from './types'

export function reviewForExport(review: DailyReview): ExportReview {
  const content = review.content ?? ''
  const plain =
    review.plainContent ??
    content
      .replace(/<[^>]*>/g, ' ')
      .replace(/\s+/g, ' ')
      .trim()
  return {
    date: review.date,
    content,
    plainContent: plain,
    wordCount: review.wordCount ?? plain.replace(/\s/g, '').length,
    createdAt: review.createdAt ?? review.created_at ?? '',
    updatedAt: review.updatedAt ?? review.updated_at ?? '',
  }
}

export function themesForExport(
  themes: Record<string, Pick<DayThemeInfo, 'theme' | 'level'>> | null | undefined,
): Record<string, ExportTheme> {
  const out: Record<string, ExportTheme> = {}
  for (const [date, info] of Object.entries(themes ?? {})) {
    if (info?.theme?.trim()) out[date] = { theme: info.theme, level: info.level ?? 0 }
  }
  return out
}
