/**
 * What the exporter is given. Callers (the record views, the diary page) translate their own
 * objects into these plain shapes, so this area knows nothing of theirs.
 */
export interface ExportRecord {
  id: number | string
  /** Service timestamps (UTC ISO, or a wall clock the service wrote at UTC+08:00). */
  start_time: string
  end_time: string
  content: string
  tags: string[]
}

export interface ExportReview {
  /** "YYYY-MM-DD" or a timestamp. */
  date: string
  /** Stored HTML of the review; sanitised before it enters any document. */
  content: string
  plainContent: string
  wordCount: number
  createdAt: string
  updatedAt: string
}

export interface ExportTheme {
  theme: string
  level: number
}

export interface ExportInput {
  timeRecords: ExportRecord[]
  reviews: ExportReview[]
  /** Day themes by "YYYY-MM-DD" or "YYYY/M/D". */
  themes: Record<string, ExportTheme>
  dateRange: string
  exportTime: string
  totalRecords: number
  totalReviews: number
  documentKind?: 'imprint'
  /** The account's time zone: records are placed on its calendar days. */
  timeZone: string
  /** Origin put before image addresses that start with /uploads (the service's address). */
  assetOrigin?: string
}

export type ExportFormat = 'markdown' | 'word' | 'pdf' | 'json' | 'html' | 'zip'
export type ZipFormat = 'markdown' | 'word' | 'html'

/** A finished file: what the caller saves. */
export interface ExportFile {
  blob: Blob
  fileName: string
}

export interface ExportProgress {
  /** 0 … 1 */
  fraction: number
}

export interface ExportOptions {
  fileName?: string
  signal?: AbortSignal
  onProgress?: (progress: ExportProgress) => void
}

/** A failure the exporter names; `message` is the text shown (Chinese, as the documents are). */
export class ExportError extends Error {
  constructor(message: string, options?: { cause?: unknown }) {
    super(message, options)
    this.name = 'ExportError'
  }
}

export class ExportCancelled extends Error {
  constructor() {
    super('cancelled')
    this.name = 'ExportCancelled'
  }
}
