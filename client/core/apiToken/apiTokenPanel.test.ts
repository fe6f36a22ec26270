import { describe, expect, it, vi } from 'vitest'
import { TokenRequestError } from './api'
import type { ApiTokenApi } from './api'
import { createApiTokenPanel } from './apiTokenPanel'
import type { AccountSession } from './apiTokenPanel'
import type { ConnectionResult, TokenInfo } from './tokenShapes'
import { isTokenText, readConnection, readTokenStatus } from './tokenShapes'
import { until } from '@/testing/until'

const SECRET = 'qz_' + 'a'.repeat(64)
const info = (over: Partial<TokenInfo> = {}): TokenInfo => ({
  id: 5,
  name: 'API Token',
  createdAt: '2026-01-01T00:00:00.000Z',
  lastUsedAt: null,
  permission: 'read',
  legacy: false,
  ...over,
})
const connection = (over: Partial<ConnectionResult> = {}): ConnectionResult => ({
  connected: true,
  authentication: 'personal_token',
  canRead: true,
  canWrite: false,
  permission: 'read',
  legacy: false,
  token: { id: 5, name: 'API Token' },
  checkedAt: '2026-01-01T00:00:00.000Z',
  ...over,
})

function fakeApi(over: Partial<Record<keyof ApiTokenApi, ReturnType<typeof vi.fn>>> = {}) {
  return {
    status: vi.fn().mockResolvedValue({ hasToken: false, token: null }),
    generate: vi.fn(),
    changePermission: vi.fn(),
    revoke: vi.fn(),
    test: vi.fn(),
    ...over,
  }
}

async function openPanel(api: ReturnType<typeof fakeApi>, session: { value: AccountSession | null }) {
  const panel = createApiTokenPanel(api as unknown as ApiTokenApi, () => session.value)
  panel.reset()
  await until(() => expect(panel.state.busy).toBe('none'))
  return panel
}

const signedIn = () => ({ value: { accountId: 1, sessionToken: 'session-1' } as AccountSession | null })

describe('token texts and replies', () => {
  it.each([
    [`  ${SECRET}  `, true],
    ['qz_' + 'a'.repeat(63), false],
    ['qz_' + 'A'.repeat(64), false],
  ])('%j passes the format test: %s', (text, expected) => {
    expect(isTokenText(text)).toBe(expected)
  })

  it('refuses a status that names a token while saying there is none, and a dishonest test result', () => {
    expect(readTokenStatus({ hasToken: false, token: info() })).toBeNull()
    expect(readTokenStatus({ hasToken: true, token: { ...info(), id: 0 } })).toBeNull()
    expect(readConnection({ ...connection(), canWrite: true })).toBeNull()
    expect(readConnection({ ...connection(), checkedAt: 'soon' })).toBeNull()
    expect(readConnection(connection())).not.toBeNull()
  })
})

describe('the panel after lost replies', () => {
  it('a lost generation reply with a token now present says so and never posts again', async () => {
    const api = fakeApi({ generate: vi.fn().mockRejectedValue(new TokenRequestError()) })
    const panel = await openPanel(api, signedIn())
    api.status.mockResolvedValue({ hasToken: true, token: info() })
    await panel.generate()
    expect([panel.state.error, panel.state.secret, panel.state.tokenInfo?.id]).toEqual([
      'creationUncertain',
      '',
      5,
    ])
    expect(api.generate).toHaveBeenCalledTimes(1)
  })

  it('a generation whose re-read fails too leaves the panel not ready with generateUnknown', async () => {
    const api = fakeApi({ generate: vi.fn().mockRejectedValue(new TokenRequestError(502)) })
    const panel = await openPanel(api, signedIn())
    api.status.mockRejectedValue(new TokenRequestError())
    await panel.generate()
    expect([panel.state.error, panel.state.ready]).toEqual(['generateUnknown', false])
  })

  it.each([
    ['the new permission', 'write', 'permissionSaved', null, 'write'],
    ['the old permission', 'read', null, 'saveFailed', 'write'],
  ] as const)('a failed save whose re-read shows %s', async (_, seen, notice, error, selection) => {
    const api = fakeApi({ changePermission: vi.fn().mockRejectedValue(new TokenRequestError()) })
    api.status.mockResolvedValue({ hasToken: true, token: info() })
    const panel = await openPanel(api, signedIn())
    panel.selectPermission('write')
    api.status.mockResolvedValue({ hasToken: true, token: info({ permission: seen }) })
    await panel.savePermission()
    expect([panel.state.notice, panel.state.error, panel.state.selectedPermission]).toEqual([
      notice,
      error,
      selection,
    ])
  })

  it('a failed revoke whose re-read shows another token reports tokenChanged', async () => {
    const api = fakeApi({ revoke: vi.fn().mockRejectedValue(new TokenRequestError()) })
    api.status.mockResolvedValue({ hasToken: true, token: info() })
    const panel = await openPanel(api, signedIn())
    api.status.mockResolvedValue({ hasToken: true, token: info({ id: 9 }) })
    await panel.revoke()
    expect(panel.state.error).toBe('tokenChanged')
  })

  it('a 401 clears the secret and shows the expired message', async () => {
    const api = fakeApi({ generate: vi.fn().mockResolvedValue({ info: info(), secret: SECRET }) })
    const panel = await openPanel(api, signedIn())
    await panel.generate()
    expect(panel.state.secret).toBe(SECRET)
    api.test.mockRejectedValue(new TokenRequestError(401))
    await panel.testConnection(true)
    expect([panel.state.secret, panel.state.expired, panel.state.error, panel.state.tokenInfo]).toEqual([
      '',
      true,
      'sessionExpired',
      null,
    ])
  })
})

describe('the connection test', () => {
  it('a malformed token is refused without a request', async () => {
    const api = fakeApi()
    api.status.mockResolvedValue({ hasToken: true, token: info() })
    const panel = await openPanel(api, signedIn())
    panel.editTestInput('qz_' + 'b'.repeat(63))
    await panel.testConnection()
    expect([panel.state.error, panel.state.testInput]).toEqual(['invalidToken', ''])
    expect(api.test).not.toHaveBeenCalled()
  })

  it('a token of another id makes the panel not ready with tokenChanged', async () => {
    const api = fakeApi({ test: vi.fn().mockResolvedValue(connection({ token: { id: 77, name: 'x' } })) })
    api.status.mockResolvedValue({ hasToken: true, token: info() })
    const panel = await openPanel(api, signedIn())
    panel.editTestInput(`  ${SECRET} `)
    await panel.testConnection()
    expect([panel.state.ready, panel.state.error, panel.state.connection]).toEqual([
      false,
      'tokenChanged',
      null,
    ])
  })

  it('switching account while a test runs ignores its result and reloads for the new account', async () => {
    let answer: (value: ConnectionResult) => void = () => {}
    const api = fakeApi({ test: vi.fn().mockReturnValue(new Promise((resolve) => (answer = resolve))) })
    api.status.mockResolvedValue({ hasToken: true, token: info() })
    const session = signedIn()
    const panel = await openPanel(api, session)
    panel.editTestInput(SECRET)
    const testing = panel.testConnection()
    session.value = { accountId: 2, sessionToken: 'session-2' }
    api.status.mockResolvedValue({ hasToken: false, token: null })
    panel.reset()
    answer(connection({ permission: 'write', canWrite: true }))
    await testing
    await until(() => expect(panel.state.busy).toBe('none'))
    expect([panel.state.connection, panel.state.tokenInfo, panel.state.selectedPermission]).toEqual([
      null,
      null,
      'read',
    ])
    expect(api.status).toHaveBeenLastCalledWith(expect.objectContaining({ sessionToken: 'session-2' }))
  })
})
