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

  test('a 401 for the stored token opens the session-expiry dialog, which holds the focus', async ({
    page,
    request,
  }) => {
    const current = await registerUser(request, 'Current')
    await seedSession(page, current)
    await revokeToken(request, current.token)
    await page.goto('/todo')

    const dialog = page.getByTestId('session-expired')
    await expect(dialog).toBeVisible()
    await expect(dialog).toContainText('登录已过期')
    await expect(dialog).toContainText('您的登录状态已过期，请重新登录以继续使用。')
    await page.keyboard.press('Escape')
    await expect(dialog).toBeVisible()
    // Tab never reaches the sidebar behind the dialog, nor does a press on the page.
    const relogin = dialog.getByRole('button', { name: '重新登录' })
    for (const key of ['Tab', 'Shift+Tab', 'Tab', 'Tab']) {
      await page.keyboard.press(key)
      await expect(relogin).toBeFocused()
    }
    await page.mouse.click(5, 5)
    await page.keyboard.press('Tab')
    await expect(relogin).toBeFocused()
    await page.keyboard.press('Enter')
    await expect(page).toHaveURL(/\/login$/)
    await expect(dialog).toBeHidden()
    expect(await page.evaluate(() => localStorage.getItem('auth_token'))).toBeNull()
  })
})
