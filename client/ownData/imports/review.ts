import type { ImportedEntry } from './formats'

export type EntryMark = 'new' | 'duplicate' | 'overlapsFile' | 'overlapsStored'

export interface ReviewedEntry extends ImportedEntry {
  mark: EntryMark
  /** The line of the entry this one repeats or overlaps, when that is in the file. */
  other?: number
}

/**
 * Marks each entry: a repeat of an earlier line (same times and text), one overlapping an earlier
 * line or a stored record, or new. Only new entries are written; the rest is shown with why.
 */
export function reviewEntries(
  entries: readonly ImportedEntry[],
  stored: readonly { startMs: number; endMs: number }[],
): ReviewedEntry[] {
  const seen = new Map<string, number>()
  const taken: { startMs: number; endMs: number; line: number }[] = []
  const storedSorted = [...stored].sort((a, b) => a.startMs - b.startMs)
  const overlapsStored = (entry: ImportedEntry) =>
    storedSorted.some((r) => r.startMs < entry.endMs && r.endMs > entry.startMs)
  return [...entries]
    .sort((a, b) => a.startMs - b.startMs || a.line - b.line)
    .map((entry): ReviewedEntry => {
      const key = `${entry.startMs}|${entry.endMs}|${entry.description}`
      const repeated = seen.get(key)
      if (repeated !== undefined) return { ...entry, mark: 'duplicate', other: repeated }
      seen.set(key, entry.line)
      if (overlapsStored(entry)) return { ...entry, mark: 'overlapsStored' }
      const clash = taken.find((t) => t.startMs < entry.endMs && t.endMs > entry.startMs)
      if (clash) return { ...entry, mark: 'overlapsFile', other: clash.line }
      taken.push({ startMs: entry.startMs, endMs: entry.endMs, line: entry.line })
      return { ...entry, mark: 'new' }
    })
}
