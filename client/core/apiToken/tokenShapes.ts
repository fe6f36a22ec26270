/**
 * Wire shapes of personal API tokens and their checks. Every reply is validated field by field;
 * a reply that fails counts as a failed request, so the panel never shows a guess.
 */

export type TokenPermission = 'read' | 'write'

export interface TokenInfo {
  id: number
  name: string
  createdAt: string | null
  lastUsedAt: string | null
  permission: TokenPermission
  legacy: boolean
}

export interface TokenStatus {
  hasToken: boolean
  token: TokenInfo | null
}

export interface ConnectionResult {
  connected: true
  authentication: 'personal_token'
  canRead: true
  canWrite: boolean
  permission: TokenPermission
  legacy: boolean
  token: { id: number; name: string }
  checkedAt: string
}

export const TOKEN_MAX_LENGTH = 67
const TOKEN_FORMAT = /^qz_[a-f0-9]{64}$/

export function isTokenText(text: string): boolean {
  return TOKEN_FORMAT.test(text.trim())
}

export function isPermission(value: unknown): value is TokenPermission {
  return value === 'read' || value === 'write'
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

function isPositiveId(value: unknown): value is number {
  return typeof value === 'number' && Number.isSafeInteger(value) && value > 0
}

function isDateTime(value: unknown): value is string {
  return typeof value === 'string' && !Number.isNaN(Date.parse(value))
}

export function readTokenInfo(value: unknown): TokenInfo | null {
  if (!isRecord(value)) return null
  const { id, name, permission, legacy } = value
  if (!isPositiveId(id) || typeof name !== 'string' || !isPermission(permission)) return null
  if (typeof legacy !== 'boolean') return null
  return {
    id,
    name,
    createdAt: typeof value.createdAt === 'string' ? value.createdAt : null,
    lastUsedAt: typeof value.lastUsedAt === 'string' ? value.lastUsedAt : null,
    permission,
    legacy,
  }
}

export function readTokenStatus(value: unknown): TokenStatus | null {
  if (!isRecord(value) || typeof value.hasToken !== 'boolean') return null
  if (!value.hasToken)
    return value.token === null || value.token === undefined ? { hasToken: false, token: null } : null
  const token = readTokenInfo(value.token)
  return token ? { hasToken: true, token } : null
}

/** The generated token: its metadata plus the plain text, shown exactly once. */
export function readGenerated(value: unknown): { info: TokenInfo; secret: string } | null {
  const info = readTokenInfo(value)
  if (!info || !isRecord(value) || typeof value.token !== 'string' || !TOKEN_FORMAT.test(value.token)) {
    return null
  }
  return { info, secret: value.token }
}

/** A permission change answers with the metadata as `data.token` or as `data` itself. */
export function readChanged(value: unknown, tokenId: number): TokenInfo | null {
  const info = readTokenInfo(isRecord(value) && isRecord(value.token) ? value.token : value)
  return info && info.id === tokenId ? info : null
}

export function readConnection(value: unknown): ConnectionResult | null {
  if (!isRecord(value)) return null
  const { connected, authentication, canRead, canWrite, permission, legacy, token, checkedAt } = value
  if (connected !== true || authentication !== 'personal_token' || canRead !== true) return null
  if (!isPermission(permission) || typeof canWrite !== 'boolean' || canWrite !== (permission === 'write')) {
    return null
  }
  if (typeof legacy !== 'boolean' || !isRecord(token) || !isPositiveId(token.id)) return null
  if (typeof token.name !== 'string' || !isDateTime(checkedAt)) return null
  return {
    connected,
    authentication,
    canRead,
    canWrite,
    permission,
    legacy,
    token: { id: token.id, name: token.name },
    checkedAt,
  }
}
