/** Month grids of the theme calendar: Monday-first weeks, filled to whole weeks. */

export const MONTH_NAMES = [
  'January',
  'February',
  'March',
  'April',
  'May',
  'June',
  'July',
  'August',
  'September',
  'October',
  'November',
  'December',
]

export function daysIn(year: number, month: number): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate()
}

/** Cells of a month, Monday first: null before the first day and after the last. */
export function monthCells(year: number, month: number): (string | null)[] {
  const lead = (new Date(Date.UTC(year, month - 1, 1)).getUTCDay() + 6) % 7
  const cells: (string | null)[] = Array(lead).fill(null)
  const mm = String(month).padStart(2, '0')
  for (let d = 1; d <= daysIn(year, month); d++) cells.push(`${year}-${mm}-${String(d).padStart(2, '0')}`)
  while (cells.length % 7) cells.push(null)
  return cells
}

export function seasonOf(month: number): 'spring' | 'summer' | 'autumn' | 'winter' {
  return month <= 3 ? 'spring' : month <= 6 ? 'summer' : month <= 9 ? 'autumn' : 'winter'
}

export function shiftMonth(year: number, month: number, by: number): { year: number; month: number } {
  const index = year * 12 + (month - 1) + by
  return { year: Math.floor(index / 12), month: (index % 12) + 1 }
}

/** Keeps a dragged dialog inside the window: 80 pixels at either side, its header above the bottom. */
export function clampOffset(
  x: number,
  y: number,
  box: { left: number; top: number; width: number },
  view: { width: number; height: number },
): { x: number; y: number } {
  const minX = 80 - box.width - box.left
  const maxX = view.width - 80 - box.left
  const minY = -box.top
  const maxY = view.height - 60 - box.top
  return { x: Math.min(maxX, Math.max(minX, x)), y: Math.min(maxY, Math.max(minY, y)) }
}
