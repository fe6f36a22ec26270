/** Every named route of the client; areas register their views under these names. */
export const ROUTE_NAMES = [
  'home',
  'time-record',
  'timeline',
  'business-review-shared',
  'analytics',
  'community',
  'insights',
  'gap-analysis',
  'pattern-analysis',
  'todo',
  'inbox',
  'week',
  'todo-calendar',
  'completed-tasks',
  'todo-history',
  'diary',
  'achievement',
  'product-guide',
  'help',
  'settings',
  'tag-management',
  'tag-management-lab',
  'login',
  'wechat-bind',
  'reset-password',
  'verify-email',
  'admin-login',
  'admin-dashboard',
] as const

export type RouteName = (typeof ROUTE_NAMES)[number]

export function isRouteName(value: unknown): value is RouteName {
  return typeof value === 'string' && (ROUTE_NAMES as readonly string[]).includes(value)
}
