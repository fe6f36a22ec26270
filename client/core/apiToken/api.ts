import { apiClient } from '@/core/api/apiClient'
import type { ApiEnvelope } from '@/core/api/types'
import type { ConnectionResult, TokenInfo, TokenPermission, TokenStatus } from './tokenShapes'
import { readChanged, readConnection, readGenerated, readTokenStatus } from './tokenShapes'

/**
 * A failed token request. Only the HTTP status travels on: no body, no message, so no token text
 * can leak through an error.
 */
export class TokenRequestError extends Error {
  readonly status?: number
  constructor(status?: number) {
    super('token request failed')
    this.name = 'TokenRequestError'
    this.status = status !== undefined && status >= 400 && status <= 599 ? status : undefined
  }
}

/** Who an operation runs for: the session token captured when it began, and its cancel signal. */
export interface TokenCall {
  sessionToken: string
  signal: AbortSignal
}

function options(call: TokenCall) {
  return { headers: { Authorization: `Bearer ${call.sessionToken}` }, signal: call.signal }
}

async function read<T>(
  request: Promise<ApiEnvelope<unknown>>,
  parse: (data: unknown) => T | null,
): Promise<T> {
  let body: ApiEnvelope<unknown>
  try {
    body = await request
  } catch (error) {
    throw new TokenRequestError((error as { response?: { status?: number } })?.response?.status)
  }
  if (body?.success !== true) throw new TokenRequestError()
  const parsed = parse(body.data)
  if (parsed === null) throw new TokenRequestError()
  return parsed
}

export const apiTokenApi = {
  status: (call: TokenCall): Promise<TokenStatus> =>
    read(apiClient.get('/tokens', options(call)), readTokenStatus),
  generate: (permission: TokenPermission, call: TokenCall): Promise<{ info: TokenInfo; secret: string }> =>
    read(apiClient.post('/tokens', { name: 'API Token', permission }, options(call)), readGenerated),
  changePermission: (tokenId: number, permission: TokenPermission, call: TokenCall): Promise<TokenInfo> =>
    read(apiClient.patch('/tokens', { tokenId, permission }, options(call)), (data) =>
      readChanged(data, tokenId),
    ),
  revoke: (call: TokenCall): Promise<true> =>
    read(apiClient.delete('/tokens', options(call)), (data) =>
      typeof data === 'object' && data !== null && (data as { success?: unknown }).success === true
        ? true
        : null,
    ),
  test: (token: string, call: TokenCall): Promise<ConnectionResult> =>
    read(apiClient.post('/tokens/test', { token }, options(call)), readConnection),
}

export type ApiTokenApi = typeof apiTokenApi
