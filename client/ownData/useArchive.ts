import { reactive } from 'vue'
import { archiveApi, type ImportReport } from './api'
import { refusalText } from '@/core/api/failureText'

export type ArchiveProblem = 'exportFailed' | 'invalidFile' | 'importFailed' | null

/** Kinds of data named in the summary; anything else a newer archive holds counts as "other". */
export const NAMED_TABLES = [
  'records',
  'todos',
  'todo_occurrences',
  'todo_inbox_categories',
  'todo_schedule_blocks',
  'daily_reviews',
  'review_templates',
  'day_themes',
  'quick_buttons',
  'home_checkins',
] as const

export function summaryOf(counts: Record<string, number>): { key: string; count: number }[] {
  const rows: { key: string; count: number }[] = []
  let other = 0
  for (const [table, count] of Object.entries(counts)) {
    if (!Number.isFinite(count) || count <= 0) continue
    if ((NAMED_TABLES as readonly string[]).includes(table)) rows.push({ key: table, count })
    else other += count
  }
  rows.sort((a, b) => NAMED_TABLES.indexOf(a.key as never) - NAMED_TABLES.indexOf(b.key as never))
  if (other > 0) rows.push({ key: 'other', count: other })
  return rows
}

export function totalOf(counts: Record<string, number>): number {
  return Object.values(counts).reduce((sum, n) => sum + (Number.isFinite(n) && n > 0 ? n : 0), 0)
}

/**
 * Taking the account out as one file, and an archive in: the file is first read without writing
 * (a preview of what would be added, skipped and what overlaps), and written only when the person
 * says so. A file chosen while another is waiting replaces it.
 */
export function useArchive(deps: {
  api?: typeof archiveApi
  save: (file: Blob, name: string) => void
  today: () => string
}) {
  const api = deps.api ?? archiveApi
  const state = reactive({
    exporting: false,
    reading: false,
    importing: false,
    pending: null as Blob | null,
    preview: null as ImportReport | null,
    done: null as ImportReport | null,
    problem: null as ArchiveProblem,
    refusal: '',
  })

  async function exportAll(): Promise<void> {
    if (state.exporting) return
    state.exporting = true
    state.problem = null
    try {
      const blob = await api.download()
      deps.save(blob, `velmoria-archive-${deps.today()}.zip`)
    } catch {
      state.problem = 'exportFailed'
    } finally {
      state.exporting = false
    }
  }

  function refusalOf(error: unknown): string {
    return refusalText((error as { response?: { data?: unknown } })?.response?.data) ?? ''
  }

  async function choose(file: Blob): Promise<void> {
    state.pending = file
    state.preview = null
    state.done = null
    state.problem = null
    state.reading = true
    try {
      const body = await api.importFile(file, true)
      if (state.pending !== file) return
      if (body?.success !== true) throw new Error('refused')
      state.preview = body.data ?? null
    } catch (error) {
      if (state.pending !== file) return
      state.refusal = refusalOf(error)
      state.problem = 'invalidFile'
      state.pending = null
    } finally {
      if (state.pending === file || state.pending === null) state.reading = false
    }
  }

  async function confirm(): Promise<void> {
    const file = state.pending
    if (!file || !state.preview || state.importing) return
    state.importing = true
    state.problem = null
    try {
      const body = await api.importFile(file, false)
      if (body?.success !== true) throw new Error('refused')
      state.done = body.data ?? null
      state.preview = null
      state.pending = null
    } catch (error) {
      state.refusal = refusalOf(error)
      state.problem = 'importFailed'
    } finally {
      state.importing = false
    }
  }

  function cancel(): void {
    state.pending = null
    state.preview = null
  }

  return { state, exportAll, choose, confirm, cancel }
}
