/**
 * Where the report of a record view gets the review notes and day themes of its days. The
 * application installs the diary's readers at start (the record views cannot reach that area);
 * without them a report carries the records alone.
 */
import type { ExportReview, ExportTheme } from './types'

export interface ExportDaySources {
  /** Reviews of the days from `from` to `to` ("YYYY-MM-DD", both included). */
  reviews(from: string, to: string): Promise<ExportReview[]>
  /** Day themes of the days, by "YYYY-MM-DD". */
  themes(from: string, to: string): Promise<Record<string, ExportTheme>>
}

let installed: ExportDaySources | null = null

export function installExportDaySources(sources: ExportDaySources | null): void {
  installed = sources
}

export function exportDaySources(): ExportDaySources | null {
  return installed
}
