/**
 * State of the personal API token panel. One operation at a time; each captures the account
 * scope, the panel's epoch and its own number, and a reply that arrives when any of them changed
 * is ignored completely. After a failed change the panel re-reads the real state instead of
 * guessing, and it never repeats a generation by itself. The plain token lives only here, in
 * memory, and is cleared on close, account change and session expiry.
 */
import { reactive } from 'vue'
import { TokenRequestError } from './api'
import type { ApiTokenApi, TokenCall } from './api'
import type { ConnectionResult, TokenInfo, TokenPermission, TokenStatus } from './tokenShapes'
import { TOKEN_MAX_LENGTH, isPermission, isTokenText } from './tokenShapes'

export type Busy = 'none' | 'load' | 'create' | 'save' | 'revoke' | 'test'
export type TokenErrorCode =
  | 'sessionExpired'
  | 'loadFailed'
  | 'generateFailed'
  | 'creationUncertain'
  | 'generateUnknown'
  | 'saveFailed'
  | 'revokeFailed'
  | 'testFailed'
  | 'invalidToken'
  | 'tokenChanged'
export type TokenNoticeCode = 'generated' | 'revoked' | 'permissionSaved'

export interface AccountSession {
  accountId: number
  sessionToken: string
}

export interface ApiTokenPanelState {
  tokenInfo: TokenInfo | null
  selectedPermission: TokenPermission
  ready: boolean
  busy: Busy
  error: TokenErrorCode | null
  notice: TokenNoticeCode | null
  secret: string
  testInput: string
  connection: ConnectionResult | null
  expired: boolean
}

interface Operation {
  scope: AccountSession
  epoch: number
  number: number
  controller: AbortController
}

export function createApiTokenPanel(api: ApiTokenApi, currentSession: () => AccountSession | null) {
  const state = reactive<ApiTokenPanelState>({
    tokenInfo: null,
    selectedPermission: 'read',
    ready: false,
    busy: 'none',
    error: null,
    notice: null,
    secret: '',
    testInput: '',
    connection: null,
    expired: false,
  })
  let alive = true
  let epoch = 0
  let operationNumber = 0
  let running: Operation | null = null
  let inputEdits = 0

  const hasSession = () => currentSession() !== null && !state.expired
  const changed = () => state.tokenInfo !== null && state.selectedPermission !== state.tokenInfo.permission

  function sameScope(a: AccountSession, b: AccountSession | null): boolean {
    return b !== null && a.accountId === b.accountId && a.sessionToken === b.sessionToken
  }

  function isCurrent(op: Operation): boolean {
    return (
      alive && op.epoch === epoch && op.number === operationNumber && sameScope(op.scope, currentSession())
    )
  }

  function clearSecrets(): void {
    state.secret = ''
    state.testInput = ''
    state.connection = null
  }

  function cancelRunning(): void {
    running?.controller.abort()
    running = null
  }

  function start(busy: Exclude<Busy, 'none'>): Operation | null {
    const scope = currentSession()
    if (!alive || !scope || state.expired || state.busy !== 'none') return null
    if (busy !== 'load' && !state.ready) return null
    const op: Operation = { scope, epoch, number: ++operationNumber, controller: new AbortController() }
    running = op
    state.busy = busy
    state.error = null
    state.notice = null
    return op
  }

  function finish(op: Operation): void {
    if (!isCurrent(op)) return
    state.busy = 'none'
    running = null
  }

  function call(op: Operation): TokenCall {
    return { sessionToken: op.scope.sessionToken, signal: op.controller.signal }
  }

  function applyStatus(status: TokenStatus): void {
    state.tokenInfo = status.token
    state.selectedPermission = status.token?.permission ?? 'read'
    state.ready = true
  }

  function statusOf(error: unknown): number | undefined {
    return error instanceof TokenRequestError ? error.status : undefined
  }

  /** The session ended (a 401, or the client's own expiry signal). */
  function expire(): void {
    epoch++
    cancelRunning()
    clearSecrets()
    state.tokenInfo = null
    state.selectedPermission = 'read'
    state.ready = false
    state.expired = true
    state.error = 'sessionExpired'
    state.notice = null
    state.busy = 'none'
  }

  /** Handles a failure; true when the caller should go on (not an expiry, still current). */
  function failed(op: Operation, error: unknown): boolean {
    if (!isCurrent(op)) return false
    if (statusOf(error) === 401) {
      expire()
      return false
    }
    return true
  }

  /** Re-reads the status inside an operation; null when the re-read failed or no longer matters. */
  async function reread(op: Operation): Promise<TokenStatus | null | 'stale'> {
    try {
      const status = await api.status(call(op))
      if (!isCurrent(op)) return 'stale'
      applyStatus(status)
      return status
    } catch (error) {
      if (!isCurrent(op)) return 'stale'
      if (statusOf(error) === 401) {
        expire()
        return 'stale'
      }
      return null
    }
  }

  async function load(): Promise<void> {
    const op = start('load')
    if (!op) return
    clearSecrets()
    state.ready = false
    try {
      const status = await api.status(call(op))
      if (isCurrent(op)) applyStatus(status)
    } catch (error) {
      if (failed(op, error)) state.error = 'loadFailed'
    } finally {
      finish(op)
    }
  }

  async function generate(): Promise<void> {
    if (state.tokenInfo !== null || !isPermission(state.selectedPermission)) return
    const op = start('create')
    if (!op) return
    clearSecrets()
    try {
      const created = await api.generate(state.selectedPermission, call(op))
      if (!isCurrent(op)) return
      state.tokenInfo = created.info
      state.selectedPermission = created.info.permission
      state.ready = true
      state.secret = created.secret
      state.notice = 'generated'
    } catch (error) {
      if (!failed(op, error)) return
      // The generation may have happened with its reply lost: never repeat it, only find out.
      const status = await reread(op)
      if (status === 'stale') return
      if (status === null) {
        state.ready = false
        state.error = 'generateUnknown'
      } else {
        state.error = status.token ? 'creationUncertain' : 'generateFailed'
      }
    } finally {
      finish(op)
    }
  }

  async function savePermission(): Promise<void> {
    const info = state.tokenInfo
    const requested = state.selectedPermission
    if (!info || !changed() || !isPermission(requested)) return
    const op = start('save')
    if (!op) return
    try {
      const updated = await api.changePermission(info.id, requested, call(op))
      if (!isCurrent(op)) return
      state.tokenInfo = updated
      state.selectedPermission = updated.permission
      state.notice = 'permissionSaved'
    } catch (error) {
      if (!failed(op, error)) return
      const status = await reread(op)
      if (status === 'stale' || status === null) return
      if (status.token && status.token.id === info.id) {
        if (status.token.permission === requested) {
          state.notice = 'permissionSaved'
        } else {
          state.selectedPermission = requested
          state.error = 'saveFailed'
        }
      } else {
        state.error = 'tokenChanged'
      }
    } finally {
      finish(op)
    }
  }

  async function revoke(): Promise<void> {
    const info = state.tokenInfo
    if (!info) return
    const op = start('revoke')
    if (!op) return
    try {
      await api.revoke(call(op))
      if (!isCurrent(op)) return
      state.tokenInfo = null
      state.selectedPermission = 'read'
      state.ready = true
      state.notice = 'revoked'
      clearSecrets()
    } catch (error) {
      if (!failed(op, error)) return
      const status = await reread(op)
      if (status === 'stale' || status === null) return
      if (status.token) state.error = status.token.id === info.id ? 'revokeFailed' : 'tokenChanged'
      else state.notice = 'revoked'
    } finally {
      finish(op)
    }
  }

  /** Tests the pasted token, or the secret just generated when `useSecret` is set. */
  async function testConnection(useSecret = false): Promise<void> {
    const text = (useSecret ? state.secret : state.testInput).trim()
    if (!isTokenText(text)) {
      if (!alive || state.busy !== 'none' || !hasSession()) return
      state.testInput = ''
      state.connection = null
      state.notice = null
      state.error = 'invalidToken'
      return
    }
    const op = start('test')
    if (!op) return
    state.testInput = ''
    state.connection = null
    const editsAtStart = inputEdits
    try {
      const result = await api.test(text, call(op))
      if (!isCurrent(op) || inputEdits !== editsAtStart) return
      if (state.tokenInfo && state.tokenInfo.id !== result.token.id) {
        state.ready = false
        state.error = 'tokenChanged'
        return
      }
      if (state.tokenInfo) {
        state.tokenInfo = { ...state.tokenInfo, permission: result.permission, legacy: result.legacy }
      }
      state.selectedPermission = result.permission
      state.connection = result
    } catch (error) {
      if (!failed(op, error)) return
      state.connection = null
      state.error = 'testFailed'
    } finally {
      finish(op)
    }
  }

  function editTestInput(value: string): void {
    inputEdits++
    // At most a whole token; blanks around a pasted one do not count against it.
    const trimmed = value.trim()
    state.testInput = trimmed.length > TOKEN_MAX_LENGTH ? trimmed.slice(0, TOKEN_MAX_LENGTH) : value
    state.connection = null
  }

  function selectPermission(value: TokenPermission): void {
    state.selectedPermission = value
    state.connection = null
    state.notice = null
  }

  function closeSecret(): void {
    if (state.busy === 'test' && running) {
      // Cancelling a test ends it here; its late reply is ignored by the new epoch.
      epoch++
      cancelRunning()
      state.busy = 'none'
    }
    clearSecrets()
  }

  /** The account or session token changed (also on first display). */
  function reset(): void {
    epoch++
    cancelRunning()
    clearSecrets()
    state.tokenInfo = null
    state.selectedPermission = 'read'
    state.ready = false
    state.expired = false
    state.error = null
    state.notice = null
    state.busy = 'none'
    if (hasSession()) void load()
  }

  function dispose(): void {
    alive = false
    epoch++
    cancelRunning()
    clearSecrets()
  }

  return {
    state,
    hasSession,
    changed,
    load,
    generate,
    savePermission,
    revoke,
    testConnection,
    editTestInput,
    selectPermission,
    closeSecret,
    reset,
    expire,
    dispose,
  }
}

export type ApiTokenPanel = ReturnType<typeof createApiTokenPanel>
