/**
 * Runs one export at a time for a view: loads the writers on first use, shows progress, can be
 * cancelled, and saves the file only once it is whole (in the desktop app the save ends in the
 * native save dialog). Failures name the format; a cancel saves nothing and says nothing.
 */
import { reactive } from 'vue'
import { saveBlob } from '@/core/saveBlob'
import { logActivity } from '@/core/usage/activityLog'
import type * as Writers from './exporter'
import type { RunOptions } from './exporter'
import { ExportCancelled, ExportError, type ExportFormat, type ExportInput } from './types'

export interface ExportJob {
  format: ExportFormat
  /** The input, or how to get it (read from the service); it may watch the signal. */
  input: ExportInput | ((signal: AbortSignal) => Promise<ExportInput>)
  fileName?: string
  zipFormat?: RunOptions['zipFormat']
  /** The activity reported after a saved export. */
  activity?: Record<string, unknown>
}

/** The browser would not open the print window (a pop-up blocker). */
export class PrintWindowRefused extends ExportError {
  constructor() {
    super('无法打开打印窗口，请检查浏览器弹窗设置')
    this.name = 'PrintWindowRefused'
  }
}

export type ExportOutcome =
  { status: 'saved'; fileName: string } | { status: 'cancelled' } | { status: 'failed'; error: Error }

export interface ExportRunnerState {
  running: boolean
  format: ExportFormat | null
  /** 0 … 1; -1 while the input is read. */
  fraction: number
}

// The writers are loaded once, on the first export, as a chunk of their own.
let writers: Promise<typeof Writers> | null = null
export function loadWriters(): Promise<typeof Writers> {
  writers ??= import('./exporter').catch((error) => {
    writers = null
    throw error
  })
  return writers
}

export function useExportRunner() {
  const state = reactive<ExportRunnerState>({ running: false, format: null, fraction: 0 })
  let controller: AbortController | null = null

  async function run(job: ExportJob): Promise<ExportOutcome> {
    if (state.running) return { status: 'cancelled' }
    controller = new AbortController()
    const { signal } = controller
    Object.assign(state, { running: true, format: job.format, fraction: -1 })
    try {
      const input = typeof job.input === 'function' ? await job.input(signal) : job.input
      if (signal.aborted) throw new ExportCancelled()
      state.fraction = 0
      const { runExport } = await loadWriters()
      const file = await runExport(input, job.format, {
        fileName: job.fileName,
        zipFormat: job.zipFormat,
        signal,
        onProgress: ({ fraction }) => (state.fraction = fraction),
      })
      if (signal.aborted) throw new ExportCancelled()
      saveBlob(file.blob, file.fileName)
      logActivity('export_data', { format: job.format, ...job.activity })
      return { status: 'saved', fileName: file.fileName }
    } catch (error) {
      if (error instanceof ExportCancelled || signal.aborted) return { status: 'cancelled' }
      console.error('[export]', error)
      return { status: 'failed', error: error instanceof Error ? error : new ExportError(String(error)) }
    } finally {
      Object.assign(state, { running: false, format: null, fraction: 0 })
      controller = null
    }
  }

  function cancel(): void {
    controller?.abort()
  }

  /**
   * Writes the document into a new window and prints it (in the desktop app: a document window
   * that prints itself). Throws when no window could be opened.
   */
  async function print(input: ExportInput): Promise<void> {
    const { printableHtml } = await loadWriters()
    const win = window.open('', '_blank')
    if (!win) throw new PrintWindowRefused()
    win.document.open()
    win.document.write(printableHtml(input))
    win.onload = () => {
      win.focus()
      win.print()
    }
    win.onafterprint = () => win.close()
    win.document.close()
  }

  return { state, run, cancel, print }
}
