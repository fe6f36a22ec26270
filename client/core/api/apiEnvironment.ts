import { SERVICE_ORIGIN, localServiceBase, pageServiceOrigin } from './serviceHost'

export const API_ENVIRONMENT_KEY = 'api_environment'

export type ApiEnvironmentName = 'local' | 'auto' | (string & {})

function readStoredEnvironment(): string | null {
  try {
    return localStorage.getItem(API_ENVIRONMENT_KEY)
  } catch {
    return null
  }
}

export function isLocalEnvironment(environment: string | null = readStoredEnvironment()): boolean {
  return environment === 'local'
}

/**
 * The base address rule: a page the service served calls its own origin; otherwise "local" is the
 * local service, anything else the hosted one.
 */
export function apiBaseUrlFor(environment: string | null): string {
  const own = pageServiceOrigin()
  if (own) return `${own}/api`
  return isLocalEnvironment(environment) ? `${localServiceBase()}/api` : `${SERVICE_ORIGIN}/api`
}

export const apiEnvironment = {
  getCurrentEnvironment(): ApiEnvironmentName {
    return readStoredEnvironment() ?? 'auto'
  },
  /** Read anew at every call, unlike `apiClient`, whose base is fixed at load. */
  getCurrentApiUrl(): string {
    return apiBaseUrlFor(readStoredEnvironment())
  },
  getServerBaseUrl(): string {
    return this.getCurrentApiUrl().replace('/api', '')
  },
}
