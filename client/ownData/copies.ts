import type { StoredCopy } from './api'

const KINDS: readonly StoredCopy['kind'][] = ['daily', 'weekly', 'beforeUpdate', 'beforeRestore']

/** The copies of a reply that the page can show, newest day first; anything else is dropped. */
export function readCopies(data: unknown): StoredCopy[] {
  const list = (data as { copies?: unknown } | null)?.copies
  if (!Array.isArray(list)) return []
  return list
    .filter(
      (entry): entry is StoredCopy =>
        typeof entry?.name === 'string' &&
        KINDS.includes(entry.kind) &&
        typeof entry.day === 'string' &&
        /^\d{4}-\d{2}-\d{2}$/.test(entry.day) &&
        typeof entry.bytes === 'number',
    )
    .sort((a, b) => (a.day === b.day ? b.name.localeCompare(a.name) : b.day.localeCompare(a.day)))
}

/** A file size as people read it, in the page's language ("1.5 MB"). */
export function formatSize(bytes: number, locale: string): string {
  const units = ['byte', 'kilobyte', 'megabyte', 'gigabyte'] as const
  let value = Math.max(0, bytes)
  let unit = 0
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024
    unit += 1
  }
  return new Intl.NumberFormat(locale, {
    style: 'unit',
    unit: units[unit],
    unitDisplay: 'short',
    maximumFractionDigits: unit === 0 ? 0 : 1,
  }).format(value)
}
