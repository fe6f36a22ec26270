/**
 * The activity log: one fire-and-forget request per thing a signed-in user did. Views of the
 * timeline, analytics and todo list are sent at most once a minute per detail; nothing here ever
 * delays or breaks the page.
 */
import { apiClient } from '@/core/api/apiClient'

export type ActivityType =
  'login' | 'view_timeline' | 'view_analytics' | 'view_todo_list' | 'export_data' | 'feature_usage'

const THROTTLED: ReadonlySet<ActivityType> = new Set(['view_analytics', 'view_timeline', 'view_todo_list'])
const THROTTLE_MS = 60_000
const REMEMBERED_KEYS = 100

const lastLogged = new Map<string, number>()

/** Forgets the throttle's memory (a new page in tests). */
export function resetActivityLog(): void {
  lastLogged.clear()
}

export function logActivity(type: ActivityType, detail?: Record<string, unknown>): void {
  try {
    if (THROTTLED.has(type)) {
      const key = `${type}:${JSON.stringify(detail ?? {})}`
      const now = Date.now()
      const last = lastLogged.get(key)
      if (last !== undefined && now - last < THROTTLE_MS) return
      lastLogged.set(key, now)
      if (lastLogged.size > REMEMBERED_KEYS) {
        for (const [remembered, at] of lastLogged) if (now - at > THROTTLE_MS) lastLogged.delete(remembered)
      }
    }
    const body = { activity_type: type, activity_detail: detail ?? {} }
    setTimeout(() => {
      apiClient.post('/activity/log', body).catch(() => undefined)
    }, 0)
  } catch {
    // Reporting never breaks the page.
  }
}

export interface FeatureUsage {
  featureKey: string
  featureName: string
  action: 'select' | 'snapshot'
  actionName: string
  preferenceType: string
  preferenceValue: string
  preferenceLabel: string
}

export function reportFeatureUsage(detail: FeatureUsage): void {
  logActivity('feature_usage', { ...detail })
}
