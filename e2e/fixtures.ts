import { test as base, expect } from '@playwright/test'
import type { APIRequestContext, Page } from '@playwright/test'
import { readFile, readdir } from 'node:fs/promises'
import { join } from 'node:path'
import { API_BASE, DATA_DIR_VARIABLE } from './environment'

export { expect }

export interface TestUser {
  id: number
  email: string
  nickname: string
  password: string
  token: string
  user: Record<string, unknown>
}

interface Envelope<T> {
  success: boolean
  data?: T
  message?: string
}

let sequence = 0

/** A unique address per call, so tests never collide in the shared data folder. */
export function uniqueEmail(prefix = 'user'): string {
  sequence += 1
  return `${prefix}-${Date.now().toString(36)}-${sequence}@example.com`
}

async function call<T>(
  api: APIRequestContext,
  method: 'get' | 'post' | 'put',
  path: string,
  data?: unknown,
  token?: string,
) {
  const response = await api[method](`${API_BASE}${path}`, {
    data,
    headers: token ? { Authorization: `Bearer ${token}` } : undefined,
  })
  const body = (await response.json()) as Envelope<T>
  if (!response.ok() || !body.success) {
    throw new Error(`${method.toUpperCase()} ${path} answered ${response.status()}: ${body.message ?? ''}`)
  }
  return body.data as T
}

/** Reads the newest message the service wrote to its outbox for this address. */
export async function readOutbox(email: string, attempts = 100): Promise<string> {
  const folder = join(process.env[DATA_DIR_VARIABLE] ?? '', 'outbox')
  for (let attempt = 0; attempt < attempts; attempt++) {
    const names = (await readdir(folder).catch(() => [] as string[]))
      .filter((name) => name.includes(email))
      .sort()
    if (names.length > 0) return readFile(join(folder, names[names.length - 1]), 'utf8')
    await new Promise((resolve) => setTimeout(resolve, 100))
  }
  throw new Error(`no mail for ${email} in ${folder}`)
}

/** Solves the service's arithmetic captcha from the text elements of its picture. */
export function solveCaptcha(svg: string): string {
  const question = [...svg.matchAll(/<text[^>]*>([^<]*)<\/text>/g)].map((match) => match[1]).join('')
  const found = /^(\d+)([+\-×x*])(\d+)=/.exec(question)
  if (!found) throw new Error(`unreadable captcha question: ${question}`)
  const [, left, op, right] = found
  const a = Number(left)
  const b = Number(right)
  return String(op === '+' ? a + b : op === '-' ? a - b : a * b)
}

export async function newCaptcha(api: APIRequestContext): Promise<{ captchaId: string; answer: string }> {
  const data = await call<{ captchaId: string; captchaSvg: string }>(api, 'get', '/captcha/generate')
  return { captchaId: data.captchaId, answer: solveCaptcha(data.captchaSvg) }
}

/** Registers a verified user through the service's own registration steps. */
export async function registerUser(
  api: APIRequestContext,
  nickname = 'E2E 用户',
  options: { keepSceneOffer?: boolean } = {},
): Promise<TestUser> {
  const email = uniqueEmail()
  const password = 'velmoria-pass-1'
  const mailed = await call<{ registrationTicket?: string } | undefined>(api, 'post', '/auth/pre-register', {
    email,
  })
  const mail = await readOutbox(email)
  const token = /verify-email\?token=([A-Za-z0-9_-]+)/.exec(mail)?.[1]
  if (!token) throw new Error(`no verification link in the mail to ${email}`)
  await call(api, 'get', `/auth/verify-email?token=${token}`)
  const captcha = await newCaptcha(api)
  const session = await call<{
    user: { id: number } & Record<string, unknown>
    token: string
  }>(api, 'post', '/auth/complete-registration', {
    email,
    nickname,
    password,
    captchaId: captcha.captchaId,
    captchaAnswer: captcha.answer,
    // Only the holder of the newest mail's ticket (or of its link) may finish registering.
    registrationTicket: mailed?.registrationTicket ?? token,
  })
  // A new account is offered the scene dialog on the record page in its first week; tests that
  // are not about it answer "skip" once, as a user would, so the dialog covers none of their pages.
  if (!options.keepSceneOffer) {
    await call(api, 'put', '/users/scene-profile', { choice: 'skipped', scenes: [], tags: [], revision: 0 }, session.token)
  }
  return {
    id: session.user.id,
    email,
    nickname,
    password,
    token: session.token,
    user: session.user,
  }
}

/** Signs out through the API, which revokes the token on the service. */
export async function revokeToken(api: APIRequestContext, token: string): Promise<void> {
  await call(api, 'post', '/auth/logout', {}, token)
}

/**
 * Puts a session into the page's storage before any script runs, exactly as a sign-in would
 * have left it, and points the client at the local service.
 */
export async function seedSession(page: Page, user: TestUser | null): Promise<void> {
  await page.addInitScript(
    ([stored]) => {
      if (sessionStorage.getItem('e2e-seeded')) return
      sessionStorage.setItem('e2e-seeded', '1')
      localStorage.setItem('api_environment', 'local')
      if (stored) {
        localStorage.setItem('auth_token', stored.token)
        localStorage.setItem('user_info', JSON.stringify(stored.user))
        localStorage.setItem(
          'saved_accounts',
          JSON.stringify([
            {
              user: stored.user,
              token: stored.token,
              lastLoginTime: new Date().toISOString(),
            },
          ]),
        )
      }
    },
    [user ? { token: user.token, user: user.user } : null] as const,
  )
}

export const test = base.extend<{
  localPage: Page
  signedInUser: TestUser
  signedInPage: Page
}>({
  /** A page whose client talks to the local service, signed out. */
  localPage: async ({ page }, use) => {
    await seedSession(page, null)
    await use(page)
  },
  signedInUser: async ({ request }, use) => {
    await use(await registerUser(request))
  },
  /** A page that starts with a stored session of a freshly registered user. */
  signedInPage: async ({ page, signedInUser }, use) => {
    await seedSession(page, signedInUser)
    await use(page)
  },
})
