import type { LocationQuery, RouteLocationRaw } from 'vue-router'

// Signing in as a further account while one is signed in: the sign-in page is opened with
// `switch=1` (which the route guard lets through), the address to prefill, and the page to go
// back to. The session in use stays until the new sign-in succeeds.

const SWITCH = 'switch'
const FROM = 'from'

export function accountSignInRoute(from: string, email?: string): RouteLocationRaw {
  const query: Record<string, string> = { [SWITCH]: '1', [FROM]: from }
  if (email) query.email = email
  return { path: '/login', query }
}

export function isAccountSignIn(query: LocationQuery): boolean {
  return query[SWITCH] === '1'
}

/** The page to return to: a path of this app only ("/x"), never another origin ("//x", "/\\x"). */
export function accountSignInReturn(query: LocationQuery): string | null {
  if (!isAccountSignIn(query)) return null
  const from = query[FROM]
  if (typeof from !== 'string' || !/^\/(?![/\\])/.test(from)) return '/app'
  return from.startsWith('/login') ? '/app' : from
}
