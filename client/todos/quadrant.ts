import type { Todo } from './types'

export type Quadrant =
  'urgent-important' | 'important-not-urgent' | 'urgent-not-important' | 'not-urgent-not-important'

export const QUADRANTS: readonly Quadrant[] = [
  'urgent-important',
  'important-not-urgent',
  'urgent-not-important',
  'not-urgent-not-important',
]

/** Colours of the inbox and the search results; theme colours are used elsewhere. */
export const QUADRANT_COLORS: Record<Quadrant | 'none', string> = {
  'urgent-important': '#ef4444',
  'important-not-urgent': '#3b82f6',
  'urgent-not-important': '#eab308',
  'not-urgent-not-important': '#94a3b8',
  none: '#9ca3af',
}

/** The quadrant encoded by `isImportant` and `priority`; null when the pair encodes none. */
export function quadrantOf(todo: Pick<Todo, 'isImportant' | 'priority'>): Quadrant | null {
  if (todo.isImportant === true) return todo.priority === 1 ? 'urgent-important' : 'important-not-urgent'
  if (todo.priority === 1) return 'urgent-not-important'
  if (todo.priority === 2) return 'not-urgent-not-important'
  return null
}

/** The pair every editor and quadrant drop writes; null clears the priority. */
export function quadrantFields(quadrant: Quadrant | null): { isImportant: boolean; priority: number } {
  switch (quadrant) {
    case 'urgent-important':
      return { isImportant: true, priority: 1 }
    case 'important-not-urgent':
      return { isImportant: true, priority: 3 }
    case 'urgent-not-important':
      return { isImportant: false, priority: 1 }
    case 'not-urgent-not-important':
      return { isImportant: false, priority: 2 }
    default:
      return { isImportant: false, priority: 3 }
  }
}

const RANKS: Partial<Record<Quadrant, number>> = {
  'urgent-important': 1,
  'important-not-urgent': 2,
  'urgent-not-important': 3,
}

/** Sort rank of a todo's priority: smaller sorts first. */
export function priorityRank(todo: Pick<Todo, 'isImportant' | 'priority'>): number {
  const quadrant = quadrantOf(todo)
  return (quadrant && RANKS[quadrant]) ?? 999
}
