import type { Page } from '@playwright/test'
import { API_BASE } from './environment'
import { expect, registerUser, revokeToken, seedSession, solveCaptcha, test } from './fixtures'

/** The captcha picture's SVG text, read back from the image address the page shows. */
async function captchaSvgOf(page: Page): Promise<string> {
  const src = (await page.getByTestId('captcha-image').locator('img').getAttribute('src')) ?? ''
  const payload = src.slice(src.indexOf(',') + 1)
  return src.includes(';base64,')
    ? Buffer.from(payload, 'base64').toString('utf8')
    : decodeURIComponent(payload)
}

test.describe('start-up and session', () => {
  test('a signed-out visitor lands on the start page, also from a private address', async ({
    localPage: page,
  }) => {
    await page.goto('/app')
    await expect(page).toHaveURL(/\/$/)
    await expect(page.getByTestId('landing-page')).toBeVisible()
    await expect(page).toHaveTitle('Velmoria 栗舟｜时间记录、待办清单与日记复盘')
    await expect(page.locator('html')).toHaveAttribute('lang', 'zh-CN')
    await expect(page.locator('html')).toHaveAttribute('data-theme', 'liquid')

    await page.getByTestId('landing-sign-in').click()
    await expect(page).toHaveURL(/\/login$/)
    await expect(page.getByTestId('sign-in-form')).toBeVisible()
  })

  test('signs in by password through the sign-in page against the local service', async ({
    localPage: page,
    request,
  }) => {
    const user = await registerUser(request, 'Lin')
    await page.goto('/login')
    await page.getByTestId('method-password').click()
    await page.getByTestId('sign-in-email').fill(user.email)
    await page.getByTestId('sign-in-password').fill(user.password)
    await page.getByTestId('captcha-answer').fill(solveCaptcha(await captchaSvgOf(page)))
    await page.getByTestId('sign-in-submit').click()

    await expect(page).toHaveURL(/\/app$/)
    await expect(page.getByTestId('app-frame')).toBeVisible()
    const saved = await page.evaluate(() => JSON.parse(localStorage.getItem('saved_accounts') ?? '[]'))
    expect(saved.map((entry: { user: { email: string } }) => entry.user.email)).toEqual([user.email])
  })

  test('a stored session is restored on reload without asking the service', async ({
    signedInPage: page,
  }) => {
    const sessionRequests: string[] = []
    page.on('request', (request) => {
      if (request.url().startsWith(`${API_BASE}/auth/`)) sessionRequests.push(request.url())
    })
    await page.goto('/app')
    await expect(page.getByTestId('app-frame')).toBeVisible()
    await page.reload()
    await expect(page.getByTestId('app-frame')).toBeVisible()
    await expect(page.getByTestId('user-button')).toBeVisible()
    expect(sessionRequests).toEqual([])
  })

  test('a signed-in visitor opening / or /login goes to /app', async ({ signedInPage: page }) => {
    await page.goto('/login')
    await expect(page).toHaveURL(/\/app$/)
    await page.goto('/')
    await expect(page).toHaveURL(/\/app$/)
  })

  test('inside the desktop shell / opens sign-in, never the public start page', async ({
    localPage: page,
  }) => {
    // What the shell puts into its pages before any script runs.
    await page.addInitScript(() =>
      Object.defineProperty(window, '__velmoriaDesktop', {
        value: Object.freeze({ invoke: () => Promise.resolve(null), listen: () => () => undefined }),
      }),
    )
    await page.goto('/')
    await expect(page).toHaveURL(/\/login$/)
    await expect(page.getByTestId('sign-in-form')).toBeVisible()
    await expect(page.getByTestId('landing-page')).toHaveCount(0)
  })

  test('a 401 for the stored token opens the session-expiry dialog', async ({ page, request }) => {
    const current = await registerUser(request, 'Current')
    const revoked = await registerUser(request, 'Revoked')
    await revokeToken(request, revoked.token)
    await seedSession(page, current)
    await page.addInitScript(
      ([entry]) => {
        if (sessionStorage.getItem('e2e-accounts')) return
        sessionStorage.setItem('e2e-accounts', '1')
        const list = JSON.parse(localStorage.getItem('saved_accounts') ?? '[]')
        list.push({
          user: entry.user,
          token: entry.token,
          lastLoginTime: new Date().toISOString(),
        })
        localStorage.setItem('saved_accounts', JSON.stringify(list))
      },
      [{ user: revoked.user, token: revoked.token }] as const,
    )
    await page.goto('/todo')
    await page.getByTestId('sidebar-toggle').click()
    await page.getByTestId('user-button').click()
    await page.getByRole('menuitem', { name: '切换账户' }).click()
    const switcher = page.getByTestId('account-switcher')
    await expect(switcher).toContainText('当前账户')
    await switcher.getByRole('button', { name: /Revoked/ }).click()

    const dialog = page.getByTestId('session-expired')
    await expect(dialog).toBeVisible()
    await expect(dialog).toContainText('登录已过期')
    await expect(dialog).toContainText('您的登录状态已过期，请重新登录以继续使用。')
    await page.keyboard.press('Escape')
    await expect(dialog).toBeVisible()
    await dialog.getByRole('button', { name: '重新登录' }).click()
    await expect(page).toHaveURL(/\/login$/)
    await expect(dialog).toBeHidden()
    expect(await page.evaluate(() => localStorage.getItem('auth_token'))).toBeNull()
  })
})
