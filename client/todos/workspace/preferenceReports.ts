/**
 * Feature-usage reports of the workspace's preferences: once a day per signed-in browser a
 * snapshot of the board theme and the default view, and a selection whenever either changes.
 */
import { AUTH_TOKEN_KEY } from '@/core/api/apiClient'
import { reportFeatureUsage } from '@/core/usage/activityLog'
import type { BoardTheme, TodoDefaultView } from './preferences'

export const PREFERENCE_REPORT_KEY = 'corvalesse-todo-preference-report'

const VIEW_LABELS: Record<TodoDefaultView, string> = { today: '今日', week: '周视图' }

function signedIn(): boolean {
  try {
    return Boolean(localStorage.getItem(AUTH_TOKEN_KEY))
  } catch {
    return false
  }
}

function localDate(now: Date): string {
  const pad = (n: number) => String(n).padStart(2, '0')
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`
}

function themeReport(theme: BoardTheme, snapshot: boolean): void {
  reportFeatureUsage({
    featureKey: 'kanban_theme_preference',
    featureName: '看板主题',
    action: snapshot ? 'snapshot' : 'select',
    actionName: snapshot ? '使用当前看板主题' : '选择看板主题',
    preferenceType: 'kanban_theme',
    preferenceValue: theme,
    preferenceLabel: theme,
  })
}

function viewReport(view: TodoDefaultView, snapshot: boolean): void {
  reportFeatureUsage({
    featureKey: 'todo_default_view_preference',
    featureName: '待办默认视图',
    action: snapshot ? 'snapshot' : 'select',
    actionName: snapshot ? '使用当前默认视图' : '选择默认视图',
    preferenceType: 'todo_default_view',
    preferenceValue: view,
    preferenceLabel: VIEW_LABELS[view],
  })
}

interface Reported {
  date: string
  theme: string
  view: string
}

function readReported(): Reported | null {
  try {
    const value = JSON.parse(localStorage.getItem(PREFERENCE_REPORT_KEY) ?? 'null') as Reported | null
    return value && typeof value === 'object' ? value : null
  } catch {
    return null
  }
}

function remember(value: Reported): void {
  try {
    localStorage.setItem(PREFERENCE_REPORT_KEY, JSON.stringify(value))
  } catch {
    // Sent again on the next opening.
  }
}

export function reportDailyTodoPreferences(
  theme: BoardTheme,
  view: TodoDefaultView,
  now: Date = new Date(),
): void {
  if (!signedIn()) return
  const date = localDate(now)
  const last = readReported()
  if (last && last.date === date && last.theme === theme && last.view === view) return
  themeReport(theme, true)
  viewReport(view, true)
  remember({ date, theme, view })
}

export function reportBoardThemeChoice(
  theme: BoardTheme,
  view: TodoDefaultView,
  now: Date = new Date(),
): void {
  if (!signedIn()) return
  themeReport(theme, false)
  remember({ date: localDate(now), theme, view })
}

export function reportDefaultViewChoice(
  theme: BoardTheme,
  view: TodoDefaultView,
  now: Date = new Date(),
): void {
  if (!signedIn()) return
  viewReport(view, false)
  remember({ date: localDate(now), theme, view })
}
