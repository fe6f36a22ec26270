import { http, HttpResponse } from 'msw'
import { setupServer } from 'msw/node'
import { createPinia, setActivePinia } from 'pinia'
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { TOKEN_EXPIRED_EVENT } from '@/core/api/windowEvents'
import type { User } from './types'
import { SavedAccountSignedOut, useAuthStore } from './store'

const BASE = 'https://velmoria.example/api'
const alice: User = { id: 1, email: 'alice@example.com', nickname: 'Alice', settings: { customTags: [] } }
const bob: User = { id: 2, email: 'bob@example.com', nickname: 'Bob', settings: { customTags: [] } }
const tokens: Record<string, User> = { 'tok-alice': alice, 'tok-bob': bob }

const requests: string[] = []
/** The Authorization header of every sign-out request, in order. */
const signOuts: (string | null)[] = []
/** How the service answers a sign-out; a test may make it fail. */
let signOutReply: () => Response | Promise<Response> = () => HttpResponse.json({ success: true })
/** Replies held back until the test releases them, to reorder completion. */
const held: (() => void)[] = []
let holdReplies = false

function userOf(request: Request): User | undefined {
  return tokens[request.headers.get('authorization')?.replace('Bearer ', '') ?? '']
}

async function maybeHold() {
  if (holdReplies) await new Promise<void>((resolve) => held.push(resolve))
}

const server = setupServer(
  http.all('*', ({ request }) => {
    requests.push(`${request.method} ${new URL(request.url).pathname}`)
  }),
  http.post(`${BASE}/auth/login`, async ({ request }) => {
    const { email, password } = (await request.json()) as { email: string; password: string }
    const statusByEmail: Record<string, number> = {
      'unverified@x.y': 403,
      'nobody@x.y': 404,
      'broken@x.y': 500,
    }
    if (statusByEmail[email]) return HttpResponse.json({ success: false }, { status: statusByEmail[email] })
    if (email === 'bad-input@x.y')
      return HttpResponse.json({ success: false, message: '验证码错误' }, { status: 400 })
    const user = [alice, bob].find((candidate) => candidate.email === email)
    if (!user || password !== 'secret1') return HttpResponse.json({ success: false }, { status: 401 })
    return HttpResponse.json({ success: true, data: { user, token: `tok-${user.nickname!.toLowerCase()}` } })
  }),
  http.post(`${BASE}/auth/logout`, async ({ request }) => {
    signOuts.push(request.headers.get('authorization'))
    await maybeHold()
    return signOutReply()
  }),
  http.get(`${BASE}/auth/me`, async ({ request }) => {
    await maybeHold()
    const user = userOf(request)
    return user
      ? HttpResponse.json({ success: true, data: { user } })
      : HttpResponse.json({ success: false, message: 'expired' }, { status: 401 })
  }),
  http.put(`${BASE}/auth/profile`, async ({ request }) => {
    await maybeHold()
    const changes = (await request.json()) as Partial<User>
    return HttpResponse.json({ success: true, data: { user: { ...userOf(request), ...changes } } })
  }),
  http.post(`${BASE}/users/tags`, async ({ request }) => {
    await maybeHold()
    const { tagName } = (await request.json()) as { tagName: string }
    const normalised = tagName
      .split('/')
      .map((segment) => segment.trim())
      .join('/')
    return HttpResponse.json({
      success: true,
      data: {
        tagName: normalised,
        customTags: [normalised],
        tagColors: { 工作: '#1f77b4' },
        user: { settings: { archivedTags: [], deletedTagHashes: ['h1'] } },
      },
    })
  }),
)

function storeSession(token: string, user: User) {
  localStorage.setItem('auth_token', token)
  localStorage.setItem('user_info', JSON.stringify(user))
}

async function settle() {
  for (let i = 0; i < 20; i++) await new Promise((resolve) => setTimeout(resolve, 0))
}

beforeAll(() => server.listen({ onUnhandledRequest: 'error' }))
afterAll(() => server.close())
beforeEach(() => {
  localStorage.clear()
  requests.length = 0
  signOuts.length = 0
  signOutReply = () => HttpResponse.json({ success: true })
  held.length = 0
  holdReplies = false
  setActivePinia(createPinia())
})

afterEach(() => {
  vi.useRealTimers()
})

describe('restoring the session', () => {
  it.each([
    ['a token without user_info', false, () => localStorage.setItem('auth_token', 'tok-alice')],
    [
      'an unreadable user_info',
      false,
      () => {
        localStorage.setItem('auth_token', 'tok-alice')
        localStorage.setItem('user_info', '{not json')
      },
    ],
    ['user_info without a token', false, () => localStorage.setItem('user_info', JSON.stringify(alice))],
    ['both present', true, () => storeSession('tok-alice', alice)],
  ])('%s gives signed in = %s, without any request', async (_name, signedIn, arrange) => {
    arrange()
    const auth = useAuthStore()
    auth.initAuth()
    await settle()
    expect(auth.isAuthenticated).toBe(signedIn)
    expect(requests).toEqual([])
  })
})

describe('signing in, out and switching', () => {
  const credentials = (email: string, password = 'secret1') => ({
    email,
    password,
    captchaId: 'c1',
    captchaAnswer: '4',
  })

  it('A, sign-out, B leaves the account list A then B; switching to A keeps the order', async () => {
    // The page's clock is set, so the later switch has a later login time whenever this runs.
    vi.useFakeTimers({ toFake: ['Date'], now: new Date('2026-05-01T08:00:00Z') })
    const auth = useAuthStore()
    await auth.login(credentials(alice.email))
    auth.logout()
    expect(localStorage.getItem('auth_token')).toBeNull()
    expect(localStorage.getItem('user_info')).toBeNull()
    await auth.login(credentials(bob.email))
    const before = JSON.parse(localStorage.getItem('saved_accounts')!) as {
      user: User
      lastLoginTime: string
    }[]
    expect(before.map((entry) => entry.user.id)).toEqual([1, 2])

    // The switch happens a minute later on the page's clock, so its login time is later.
    vi.setSystemTime(new Date('2026-05-01T08:01:00Z'))
    expect(await auth.switchAccount(1)).toBe(true)
    vi.useRealTimers()
    const after = JSON.parse(localStorage.getItem('saved_accounts')!) as {
      user: User
      lastLoginTime: string
    }[]
    expect(after.map((entry) => entry.user.id)).toEqual([1, 2])
    expect(after[0].lastLoginTime > before[0].lastLoginTime).toBe(true)
    expect([auth.user?.id, auth.token, localStorage.getItem('auth_token')]).toEqual([
      1,
      'tok-alice',
      'tok-alice',
    ])
  })

  it('switching to an account that was never saved answers false and changes nothing', async () => {
    storeSession('tok-bob', bob)
    const auth = useAuthStore()
    auth.initAuth()
    expect(await auth.switchAccount(99)).toBe(false)
    expect(auth.user?.id).toBe(2)
  })

  it('switching back to an account that signed out here asks it to sign in and keeps the current session', async () => {
    const auth = useAuthStore()
    await auth.login(credentials(alice.email))
    auth.logout()
    // The service no longer knows Alice's token once she signed out.
    delete tokens['tok-alice']
    try {
      await auth.login(credentials(bob.email))
      signOuts.length = 0
      const expired: Event[] = []
      const onExpired = (event: Event) => expired.push(event)
      window.addEventListener(TOKEN_EXPIRED_EVENT, onExpired)
      await expect(auth.switchAccount(1)).rejects.toEqual(new SavedAccountSignedOut(alice.email))
      window.removeEventListener(TOKEN_EXPIRED_EVENT, onExpired)
      expect([auth.user?.id, auth.token, localStorage.getItem('auth_token')]).toEqual([
        2,
        'tok-bob',
        'tok-bob',
      ])
      expect([signOuts, expired]).toEqual([[], []])
    } finally {
      tokens['tok-alice'] = alice
    }
  })

  it('an unreadable account list counts as empty', () => {
    localStorage.setItem('saved_accounts', '[oops')
    expect(useAuthStore().getSavedAccounts()).toEqual([])
  })

  it.each([
    ['alice@example.com', 'wrong-pass', '邮箱或密码错误，请检查后重试'],
    ['unverified@x.y', 'secret1', '请先验证您的邮箱地址后再登录'],
    ['nobody@x.y', 'secret1', '用户不存在，请先注册账户'],
    ['bad-input@x.y', 'secret1', '验证码错误'],
    ['broken@x.y', 'secret1', '服务器内部错误，请稍后再试'],
  ])('a refused sign-in of %s with %s sets the error %s', async (email, password, text) => {
    const auth = useAuthStore()
    await expect(auth.login(credentials(email, password))).rejects.toBeTruthy()
    expect(auth.error).toBe(text)
    expect(auth.isAuthenticated).toBe(false)
  })

  it('a 401 from the profile reload signs out', async () => {
    storeSession('tok-revoked', alice)
    const auth = useAuthStore()
    auth.initAuth()
    await auth.fetchProfile()
    expect(auth.isAuthenticated).toBe(false)
    expect(localStorage.getItem('auth_token')).toBeNull()
  })
})

describe('signing out ends the session on the service', () => {
  it('sends the token that was current, and the sign-out is complete before the service answers', async () => {
    storeSession('tok-alice', alice)
    const auth = useAuthStore()
    auth.initAuth()
    holdReplies = true
    auth.logout()
    expect([auth.isAuthenticated, localStorage.getItem('auth_token')]).toEqual([false, null])
    await settle()
    expect(signOuts).toEqual(['Bearer tok-alice'])
    held.splice(0).forEach((release) => release())
    await settle()
  })

  it('signed out already, it sends nothing', async () => {
    useAuthStore().logout()
    await settle()
    expect(signOuts).toEqual([])
  })

  it.each([
    ['refuses the token as expired', () => HttpResponse.json({ success: false }, { status: 401 })],
    ['fails', () => HttpResponse.json({ success: false }, { status: 500 })],
    ['cannot be reached', () => HttpResponse.error()],
  ])('when the service %s, nothing is raised and no expiry is announced', async (_name, answer) => {
    signOutReply = answer
    const expiries: Event[] = []
    const count = (event: Event) => expiries.push(event)
    window.addEventListener(TOKEN_EXPIRED_EVENT, count)
    try {
      storeSession('tok-alice', alice)
      const auth = useAuthStore()
      auth.initAuth()
      expect(() => auth.logout()).not.toThrow()
      await settle()
      expect(signOuts).toEqual(['Bearer tok-alice'])
      expect(expiries).toEqual([])
      expect(auth.isAuthenticated).toBe(false)
    } finally {
      window.removeEventListener(TOKEN_EXPIRED_EVENT, count)
    }
  })

  it('a sign-out answered after the next sign-in leaves the new session alone', async () => {
    storeSession('tok-alice', alice)
    const auth = useAuthStore()
    auth.initAuth()
    signOutReply = () => HttpResponse.json({ success: false }, { status: 401 })
    holdReplies = true
    auth.logout()
    await settle()
    holdReplies = false
    await auth.login({ email: bob.email, password: 'secret1', captchaId: 'c', captchaAnswer: '1' })
    held.splice(0).forEach((release) => release())
    await settle()
    expect([auth.user?.id, auth.token, localStorage.getItem('auth_token')]).toEqual([2, 'tok-bob', 'tok-bob'])
  })
})

describe('late replies after an account switch', () => {
  async function signedInAsAliceWithBobSaved() {
    storeSession('tok-bob', bob)
    const auth = useAuthStore()
    auth.initAuth()
    await auth.login({ email: alice.email, password: 'secret1', captchaId: 'c', captchaAnswer: '1' })
    localStorage.setItem(
      'saved_accounts',
      JSON.stringify([
        { user: alice, token: 'tok-alice', lastLoginTime: '2026-01-01T00:00:00.000Z' },
        { user: bob, token: 'tok-bob', lastLoginTime: '2026-01-01T00:00:00.000Z' },
      ]),
    )
    return auth
  }

  it("a profile save answered after the switch leaves the new account's user untouched", async () => {
    const auth = await signedInAsAliceWithBobSaved()
    holdReplies = true
    const saving = auth.updateProfile({ nickname: 'Alice 2' })
    await settle()
    // The switch asks the service about Bob's token first; the save stays held until it is done.
    holdReplies = false
    await auth.switchAccount(2)
    held.splice(0).forEach((release) => release())
    await expect(saving).resolves.toBeUndefined()
    expect(auth.user).toMatchObject({ id: 2, nickname: 'Bob' })
    expect(JSON.parse(localStorage.getItem('user_info')!)).toMatchObject({ id: 2, nickname: 'Bob' })
  })

  it('a profile reload answered after the switch does not put the old user back', async () => {
    const auth = await signedInAsAliceWithBobSaved()
    holdReplies = true
    const reloading = auth.fetchProfile()
    await settle()
    holdReplies = false
    await auth.switchAccount(2)
    held.splice(0).forEach((release) => release())
    await reloading
    expect([auth.user?.id, auth.token]).toEqual([2, 'tok-bob'])
  })

  it('two quick tag creations run one after another; a switch in between fails the second without a request', async () => {
    const auth = await signedInAsAliceWithBobSaved()
    requests.length = 0
    holdReplies = true
    const first = auth.createTag('工作')
    const second = auth.createTag('学习')
    await settle()
    expect(requests.filter((line) => line.endsWith('/users/tags'))).toHaveLength(1)
    holdReplies = false
    await auth.switchAccount(2)
    held.splice(0).forEach((release) => release())
    await expect(first).rejects.toThrow('账号已切换，请重新操作')
    await expect(second).rejects.toThrow('账号已切换，请重新操作')
    expect(requests.filter((line) => line.endsWith('/users/tags'))).toHaveLength(1)
  })

  it('the second creation starts only after the first reply', async () => {
    const auth = await signedInAsAliceWithBobSaved()
    requests.length = 0
    holdReplies = true
    const first = auth.createTag('工作')
    const second = auth.createTag('学习')
    await settle()
    expect(requests.filter((line) => line.endsWith('/users/tags'))).toHaveLength(1)
    held.splice(0).forEach((release) => release())
    await first
    await settle()
    expect(requests.filter((line) => line.endsWith('/users/tags'))).toHaveLength(2)
    held.splice(0).forEach((release) => release())
    await expect(second).resolves.toMatchObject({ tagName: '学习' })
  })
})

describe('createTag', () => {
  it('a path with blanks around its segments succeeds when the reply names the trimmed path', async () => {
    storeSession('tok-alice', alice)
    const auth = useAuthStore()
    auth.initAuth()
    await expect(auth.createTag(' 工作 / 项目A ')).resolves.toMatchObject({ tagName: '工作/项目A' })
    expect(auth.user?.settings).toMatchObject({ customTags: ['工作/项目A'], deletedTagHashes: ['h1'] })
    expect(auth.tagColors).toEqual({ 工作: '#1f77b4' })
    expect(JSON.parse(localStorage.getItem('user_info')!).settings.customTags).toEqual(['工作/项目A'])
  })

  it('a reply naming another tag is a failure', async () => {
    server.use(
      http.post(`${BASE}/users/tags`, () =>
        HttpResponse.json({
          success: true,
          data: { tagName: 'other', customTags: ['other'], tagColors: {} },
        }),
      ),
    )
    storeSession('tok-alice', alice)
    const auth = useAuthStore()
    auth.initAuth()
    await expect(auth.createTag('工作')).rejects.toThrow('标签未保存，请重试')
  })

  it('signed out it asks to sign in first', async () => {
    await expect(useAuthStore().createTag('工作')).rejects.toThrow('请先登录后再新建标签')
  })
})

describe('following other windows', () => {
  function otherWindowWrites(key: string, value: string) {
    localStorage.setItem(key, value)
    window.dispatchEvent(new StorageEvent('storage', { key, newValue: value }))
  }

  it.each([
    [
      'the same account with newer settings',
      'tok-alice',
      { ...alice, settings: { customTags: ['写作'] } },
      ['写作'],
    ],
    ['another account signed in over it', 'tok-bob', bob, []],
  ])('a user_info written by another window for %s', (_name, storedToken, written, tagsHere) => {
    storeSession('tok-alice', alice)
    const auth = useAuthStore()
    auth.initAuth()
    localStorage.setItem('auth_token', storedToken)
    otherWindowWrites('user_info', JSON.stringify(written))
    expect(auth.user?.settings?.customTags).toEqual(tagsHere)
    expect(auth.user?.id).toBe(alice.id)
    expect(requests).toEqual([])
  })
})
