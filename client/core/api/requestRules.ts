// What the service API's client decides without the HTTP library: kept apart from it, so that the
// library loads with the first request instead of with the first page.

export const AUTH_TOKEN_KEY = 'auth_token'
export const DEFAULT_TIMEOUT_MS = 10_000

const RECORD_WRITE_PATH = /^\/?records(?:\/(?:\d+|batch|import))?\/?$/
const WRITE_METHODS = new Set(['POST', 'PUT', 'PATCH', 'DELETE'])

export function readStoredToken(): string | null {
  try {
    return localStorage.getItem(AUTH_TOKEN_KEY)
  } catch {
    return null
  }
}

export function dispatchWindowEvent(name: string): void {
  try {
    window.dispatchEvent(new Event(name))
  } catch {
    // A listener's failure must not turn a finished request into a failed one.
  }
}

/** The request's path relative to its base address, without query or fragment. */
export function relativeRequestPath(url: string | undefined, baseURL: string | undefined): string {
  let path = (url ?? '').split(/[?#]/, 1)[0]
  if (/^https?:\/\//i.test(path)) {
    try {
      path = new URL(path).pathname
      const basePath = baseURL ? new URL(baseURL, 'http://base.invalid').pathname.replace(/\/$/, '') : ''
      if (basePath && path.startsWith(basePath)) path = path.slice(basePath.length)
    } catch {
      return path
    }
  }
  return path
}

export function isRecordWrite(method: string | undefined, path: string): boolean {
  return WRITE_METHODS.has((method ?? '').toUpperCase()) && RECORD_WRITE_PATH.test(path)
}
