// Which view and content mode the record page opens in: the address decides when it names one,
// otherwise the user's default view (kept per user in local storage).

export type PageView = 'day' | 'week' | 'month' | 'list'
export type ContentMode = 'records' | 'todos' | 'both'
export type DefaultView = 'day' | 'week'

export const PAGE_VIEWS: readonly PageView[] = ['day', 'week', 'month', 'list']
const DEFAULT_VIEW_KEY = 'corvalesse-record-default-view-v1-'

type Query = Record<string, unknown>
const text = (value: unknown) => (Array.isArray(value) ? value[0] : value)

/** The view an address asks for, or null when it names none. */
export function viewOfQuery(query: Query): PageView | null {
  const view = text(query.view)
  if (view === 'calendar') {
    const type = text(query.calendarType)
    return type === 'week' || type === 'month' ? type : 'day'
  }
  if (typeof view === 'string' && (PAGE_VIEWS as readonly string[]).includes(view)) return view as PageView
  if (text(query.date) !== undefined || text(query.highlight) !== undefined) return 'day'
  return null
}

export function modeOfQuery(query: Query): ContentMode {
  if (text(query.source) === 'todo') return 'todos'
  if (text(query.view) === 'calendar') return 'both'
  return 'records'
}

export function readDefaultView(
  userId: number | string | null | undefined,
  storage: Storage | null,
): DefaultView {
  if (userId == null || !storage) return 'day'
  try {
    return storage.getItem(DEFAULT_VIEW_KEY + userId) === 'week' ? 'week' : 'day'
  } catch {
    return 'day'
  }
}

/** False when the browser refused the write. */
export function writeDefaultView(
  userId: number | string | null | undefined,
  view: DefaultView,
  storage: Storage | null,
): boolean {
  if (userId == null || !storage) return false
  try {
    storage.setItem(DEFAULT_VIEW_KEY + userId, view)
    return true
  } catch {
    return false
  }
}
